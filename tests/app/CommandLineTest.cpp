// What the program's arguments ask for, read before any display or stored file is touched.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(CommandLineTest, ReadsTheOptionsAndRefusesEverythingElse)
{
    using Action = CommandLine::Action;
    const struct {
        QStringList arguments;
        Action action;
        bool openSettings;
    } cases[] = {
        {{}, Action::runDock, false},
        {{"--settings"}, Action::runDock, true},
        {{"-settings"}, Action::runDock, true},
        {{"--help"}, Action::showHelp, false},
        {{"-h"}, Action::showHelp, false},
        {{"--version"}, Action::showVersion, false},
        {{"-v"}, Action::showVersion, false},
        {{"--help", "--settings"}, Action::showHelp, true},
        {{"--bogus"}, Action::refuse, false},
        {{"-x"}, Action::refuse, false},
        {{"--settings=now"}, Action::refuse, false},
        {{"settings"}, Action::refuse, false},
        {{"--settings", "extra"}, Action::refuse, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/orvik"} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.openSettings, c.openSettings);
        EXPECT_EQ(line.error.isEmpty(), c.action != Action::refuse);
    }
    EXPECT_TRUE(CommandLine::parse({"orvik", "--bogus"}).error.contains(QStringLiteral("bogus")));
}

TEST(CommandLineTest, HelpNamesTheProgramAndItsOptions)
{
    const QString help = CommandLine::helpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: orvik [options]"))) << help.toStdString();
    for (const char* option : {"--help", "--version", "--settings"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    EXPECT_FALSE(help.contains(QStringLiteral("--help-all")));
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("orvik " ORVIK_VERSION "\n"));
}

} // namespace
} // namespace orvik
