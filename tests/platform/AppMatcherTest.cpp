#include "DesktopFixtures.h"
#include "FakeProcessTable.h"
#include "QtGTestPrinters.h"

#include "platform/AppMatcher.h"
#include "platform/GioAppCatalog.h"

#include <gtest/gtest.h>

using orvik::platform::AppMatcher;
using orvik::platform::GioAppCatalog;
using orvik::platform::WindowInfo;
using orvik::test::DesktopFixtures;
using orvik::test::FakeProcessTable;
using Rule = AppMatcher::Rule;

namespace {

struct Case {
    const char* name;
    const char* instance;
    const char* windowClass;
    qint64 pid;
    const char* program;  // what /proc says the pid runs; empty: nothing
    const char* gtkId;    // _GTK_APPLICATION_ID
    const char* expected; // a path below the fixtures root, or "" for none
    Rule rule;
};

// One row per rule and per tie the order of the rules decides.
const Case cases[] = {
    {"StartupWMClassByClass", "xterm", "XTerm", 0, "", "", "systemA/applications/term.desktop",
     Rule::startupWMClass},
    {"StartupWMClassTellsWrappersApart", "xterm", "UXTerm", 0, "", "", "systemA/applications/uterm.desktop",
     Rule::startupWMClass},
    {"StartupWMClassIgnoresCase", "x", "xterm", 0, "", "", "systemA/applications/term.desktop",
     Rule::startupWMClass},
    {"DesktopIdByInstance", "org.gnome.Nautilus", "org.gnome.Nautilus", 0, "", "",
     "systemA/applications/org.gnome.Nautilus.desktop", Rule::desktopId},
    {"DesktopIdReverseDnsTail", "nautilus", "Nautilus", 0, "", "",
     "systemA/applications/org.gnome.Nautilus.desktop", Rule::desktopId},
    {"DesktopIdIgnoresCase", "ORG.EXAMPLE.EDITOR", "", 0, "", "",
     "systemA/applications/org.example.Editor.desktop", Rule::desktopId},
    {"DesktopIdFollowsPrecedence", "override", "Override", 0, "", "",
     "home/.local/share/applications/override.desktop", Rule::desktopId},
    {"NameWhenNoIdMatches", "calculator", "Calculator", 0, "", "", "systemA/applications/calc.desktop",
     Rule::name},
    {"NameFindsSubfolderEntries", "konsole", "Konsole", 0, "", "",
     "systemA/applications/kde4/konsole.desktop", Rule::name},
    {"ExecutableOfThePid", "main", "Main", 42, "example-editor", "",
     "systemA/applications/org.example.Editor.desktop", Rule::executable},
    {"ExecutablePastEnvPrefix", "w", "W", 43, "envapp-bin", "", "systemA/applications/env-app.desktop",
     Rule::executable},
    {"ShownEntryBeatsHiddenHelper", "shared", "Shared", 0, "", "", "systemA/applications/shown.desktop",
     Rule::startupWMClass},
    {"ToolkitApplicationIdFirst", "other", "Other", 0, "", "org.example.Gtk",
     "systemA/applications/org.example.Gtk.desktop", Rule::applicationId},
    {"HiddenIdMatchesNothing", "masked", "Masked", 0, "", "", "", Rule::none},
    {"UnknownClassMatchesNothing", "mystery", "Mystery", 44, "nothing-known", "", "", Rule::none},
    {"UnknownProgramMatchesNothing", "", "", 45, "orphan", "", "", Rule::none},
    {"NothingToGoOn", "", "", 0, "", "", "", Rule::none},
};

class AppMatcherTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        DesktopFixtures::instance();
        catalog = new GioAppCatalog;
        matcher = new AppMatcher(catalog->applications());
    }
    static void TearDownTestSuite() {
        delete matcher;
        delete catalog;
    }
    static GioAppCatalog* catalog;
    static AppMatcher* matcher;
};

GioAppCatalog* AppMatcherTest::catalog = nullptr;
AppMatcher* AppMatcherTest::matcher = nullptr;

TEST_P(AppMatcherTest, MatchesWindowToApp) {
    const Case& c = GetParam();
    WindowInfo window;
    window.id = 7;
    window.pid = c.pid;
    window.wmInstance = QString::fromUtf8(c.instance);
    window.wmClass = QString::fromUtf8(c.windowClass);
    window.gtkApplicationId = QString::fromUtf8(c.gtkId);
    FakeProcessTable processes;
    if (*c.program)
        processes.names.insert(c.pid, {QString::fromUtf8(c.program)});

    const AppMatcher::Match match = matcher->match(window, processes);

    const QString expected = QString::fromUtf8(c.expected);
    if (expected.isEmpty())
        EXPECT_EQ(match.path, QString());
    else
        EXPECT_EQ(match.path, DesktopFixtures::instance().root() + '/' + expected);
    EXPECT_EQ(match.rule, c.rule);
    // The process is looked at only when the window's own names say nothing.
    if (c.rule != Rule::executable && c.rule != Rule::none) {
        EXPECT_EQ(processes.nameReads, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, AppMatcherTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An "env" prefix may unset variables or change folder before it names the program.
TEST(AppMatcherExec, FindsTheProgramPastEnvOptionsWithValues) {
    const struct {
        QStringList exec;
        const char* program;
    } cases[] = {
        {{"env", "-u", "WAYLAND_DISPLAY", "realprog", "%U"}, "realprog"},
        {{"/usr/bin/env", "--unset", "A", "-C", "/opt/x", "B=1", "realprog"}, "realprog"},
        {{"env", "--chdir=/opt/x", "-i", "realprog"}, "realprog"},
        {{"env", "-u"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec.join(' ').toStdString());
        orvik::platform::AppEntry entry;
        entry.path = "/apps/real.desktop";
        entry.desktopId = "real.desktop";
        entry.execArguments = c.exec;
        const AppMatcher matcher({entry});
        FakeProcessTable processes;
        processes.names.insert(7, {"realprog"});
        processes.names.insert(8, {"WAYLAND_DISPLAY"});
        processes.names.insert(9, {"A"});
        const bool expected = *c.program != '\0';
        for (const qint64 pid : {7, 8, 9}) {
            WindowInfo window;
            window.pid = pid;
            const AppMatcher::Match match = matcher.match(window, processes);
            EXPECT_EQ(match.rule == Rule::executable, expected && pid == 7) << pid;
        }
    }
}

} // namespace
