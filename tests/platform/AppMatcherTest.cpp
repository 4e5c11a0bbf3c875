/*
 * Tests how AppMatcher picks the .desktop launcher for a window and reports which rule decided. It
 * uses fixture desktop files indexed once by one GioAppCatalog shared by every case. Each row
 * gives a window's instance and class names, its pid, the program a fake process table reports for
 * that pid, a toolkit application id, and the launchers the dock keeps. The test builds a matcher
 * from the catalog's applications and the kept entries, then compares the match's path and rule. A
 * second test checks which word of an env-prefixed Exec line is compared with a process's name.
 */
#include "DesktopFixtures.h"
#include "FakeProcessTable.h"
#include "QtGTestPrinters.h"

#include "platform/AppMatcher.h"
#include "platform/linux/gio/GioAppCatalog.h"

#include <gtest/gtest.h>

#include <QTest>

using orvik::platform::AppMatcher;
using orvik::platform::GioAppCatalog;
using orvik::platform::WindowInfo;
using orvik::test::DesktopFixtures;
using orvik::test::FakeProcessTable;
using Rule = AppMatcher::Rule;

namespace {

// rule is the rule the match must report, and Rule::none goes with an empty expected path. A pid
// of 0 goes with an empty program, so no process name is known for it.
struct Case {
    const char* name;
    const char* instance;
    const char* windowClass;
    qint64 pid;
    const char* program;  // what /proc says the pid runs; empty: nothing
    const char* gtkId;    // _GTK_APPLICATION_ID
    const char* expected; // a path below the fixtures root, or "" for none
    Rule rule;
    const char* kept = ""; // the launchers the dock keeps, below the fixtures root, ","-separated
};

// Both launchers match the XTerm class: one is a copy in the home folder and the other a system
// file. The kept-launcher rows use them to show how ties are broken.
constexpr const char* xtermMine = "home/.local/share/applications/xterm-mine.desktop";
constexpr const char* term = "systemA/applications/term.desktop";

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

    // Launchers the dock keeps take their app's windows before any other .desktop file.
    {"KeptCopyByStartupWMClass", "xterm", "XTerm", 0, "", "", xtermMine, Rule::startupWMClass, xtermMine},
    {"KeptSystemFileKeepsItsWindows", "xterm", "XTerm", 0, "", "", term, Rule::startupWMClass, term},
    {"FirstKeptWinsATie", "xterm", "XTerm", 0, "", "", xtermMine, Rule::startupWMClass,
     "home/.local/share/applications/xterm-mine.desktop,systemA/applications/term.desktop"},
    {"FirstKeptWinsATieEitherWay", "xterm", "XTerm", 0, "", "", term, Rule::startupWMClass,
     "systemA/applications/term.desktop,home/.local/share/applications/xterm-mine.desktop"},
    {"OwnLauncherByItsExecProgram", "xterm", "XTerm", 0, "", "", "downloads/my-terminal.desktop",
     Rule::program, "downloads/my-terminal.desktop"},
    {"KeptRulesBeforeKeptOrder", "xterm", "XTerm", 0, "", "", xtermMine, Rule::startupWMClass,
     "downloads/my-terminal.desktop,home/.local/share/applications/xterm-mine.desktop"},
    {"OwnLauncherByDesktopId", "calculator", "Calculator", 0, "", "", "downloads/calculator.desktop",
     Rule::desktopId, "downloads/calculator.desktop"},
    {"KeptLauncherByTheProcessItStarts", "main", "Main", 42, "example-editor", "",
     "downloads/editor-mine.desktop", Rule::executable, "downloads/editor-mine.desktop"},
    {"KeptVariantTakesTheWindowsOfTheAppItCopies", "org.example.Editor", "org.example.Editor", 42,
     "example-editor", "", "downloads/editor-mine.desktop", Rule::executable,
     "downloads/editor-mine.desktop"},
    {"KeptInterpreterLauncherTakesWindowsOfNoOtherApp", "main", "Main", 46, "tool-interp", "",
     "downloads/tool.desktop", Rule::executable, "downloads/tool.desktop"},
    {"KeptInterpreterLauncherLeavesOtherAppsItRuns", "calculator", "Calculator", 46, "tool-interp", "",
     "systemA/applications/calc.desktop", Rule::name, "downloads/tool.desktop"},
    {"OtherAppsWindowsStayTheirs", "konsole", "Konsole", 47, "konsole", "",
     "systemA/applications/kde4/konsole.desktop", Rule::name, xtermMine},
    {"WindowOfNoAppStaysUnmatched", "mystery", "Mystery", 44, "nothing-known", "", "", Rule::none,
     "downloads/tool.desktop,home/.local/share/applications/xterm-mine.desktop"},
};

class AppMatcherTest : public ::testing::TestWithParam<Case> {
protected:
    // The fixtures are set up before the catalog is created. The suite then waits once, up to
    // 20000, for the catalog's index, so every row shares one indexed catalog.
    static void SetUpTestSuite() {
        DesktopFixtures::instance();
        catalog = new GioAppCatalog;
        catalog->waitForIndex(20000);
    }
    // The catalog is deleted once, after the last row of the suite.
    static void TearDownTestSuite() { delete catalog; }
    static GioAppCatalog* catalog;
};

GioAppCatalog* AppMatcherTest::catalog = nullptr;

TEST_P(AppMatcherTest, MatchesWindowToApp) {
    const Case& c = GetParam();
    WindowInfo window;
    window.id = 7;
    window.pid = c.pid;
    window.wmInstance = QString::fromUtf8(c.instance);
    window.wmClass = QString::fromUtf8(c.windowClass);
    window.gtkApplicationId = QString::fromUtf8(c.gtkId);
    FakeProcessTable processes;
    // An empty program string leaves the pid out of the table, so reading its name finds nothing.
    if (*c.program)
        processes.names.insert(c.pid, {QString::fromUtf8(c.program)});

    QList<orvik::platform::AppEntry> kept;
    // Kept paths are split on commas, and empty parts are skipped, so an empty kept string means
    // no kept launchers. Their order is kept, which the tie rows depend on.
    for (const QString& path : QString::fromUtf8(c.kept).split(',', Qt::SkipEmptyParts)) {
        // A launcher outside the applications folders is read on a worker when first asked for.
        std::optional<orvik::platform::AppEntry> entry;
        // qWaitFor keeps processing events and calls the lambda until it returns true or 20000 ms
        // pass. Because the assignment sits inside the lambda, entry holds the found value when
        // the wait ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (entry = catalog->entryForPath(DesktopFixtures::instance().root() + '/' + path)).has_value(); },
            20000))
            << path.toStdString();
        kept.append(*entry);
    }
    const AppMatcher matcher(catalog->applications(), kept);

    const AppMatcher::Match match = matcher.match(window, processes);

    const QString expected = QString::fromUtf8(c.expected);
    // An empty expected path means no launcher matched, so the match path must be an empty
    // QString.
    if (expected.isEmpty())
        EXPECT_EQ(match.path, QString());
    else
        EXPECT_EQ(match.path, DesktopFixtures::instance().root() + '/' + expected);
    EXPECT_EQ(match.rule, c.rule);
    // Without kept launchers the process is looked at only when the window's own names say nothing.
    if (kept.isEmpty() && c.rule != Rule::executable && c.rule != Rule::none) {
        EXPECT_EQ(processes.nameReads, 0);
    }
}

// Each test is named by its row's name, so row names must be unique and fit gtest's name rules.
INSTANTIATE_TEST_SUITE_P(Rules, AppMatcherTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An "env" prefix may unset variables or change folder before it names the program.
TEST(AppMatcherExec, FindsTheProgramPastEnvOptionsWithValues) {
    // Each Exec line either names a program after env and its options, or names none. "-u",
    // "--unset" and "-C" take the next word as their value. "--chdir=" carries its value in the
    // same word. "-i" takes no value, and "B=1" is an assignment. A trailing "-u" with no word
    // after it leaves no program.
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
        // Pids 8 and 9 run programs named like the option values, so a match on either would show
        // that an option's value was taken as the program.
        processes.names.insert(7, {"realprog"});
        processes.names.insert(8, {"WAYLAND_DISPLAY"});
        processes.names.insert(9, {"A"});
        // A match by executable is expected only when the line names a program, and then only for
        // pid 7, which runs realprog.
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
