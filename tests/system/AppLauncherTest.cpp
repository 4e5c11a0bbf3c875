/*
 * Tests AppLauncher as it is wired to LaunchAnimator, which bounces a launcher, and
 * RunningAppsMonitor, which reads windows and processes, with every outside service replaced by a
 * test double and time driven by a FakeClock. A tap either activates a window of an app already
 * running or asks the opener to start it. A start keeps its bounce until a matching window
 * appears, the opener reports failure, or the bounce runs out on the clock. The fixture declares
 * its members in dependency order because each later member takes references to earlier ones.
 * Other cases cover dropped files, refusal notices, asynchronous path checks, URL texts, settings
 * panes and widget taps.
 */
#include "FakeAppCatalog.h"
#include "FakeAppOpener.h"
#include "FakeClock.h"
#include "FakeFileWork.h"
#include "FakeProcessTable.h"
#include "FakeWindowSystem.h"
#include "QtGTestPrinters.h"

#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::normalWindow;

namespace {

class AppLauncherTest : public ::testing::Test {
protected:
    AppLauncherTest()
    {
        // The folder is set before anything is installed so that every pathOf() lands inside the
        // temporary directory.
        catalog.setFolder(folder.path());
        // The window class "XTerm" is what lets a window of that class count as this app running.
        // The editor gets no class, yet a window of class "Editor" later counts as it running.
        install("term.desktop", "Terminal", "XTerm");
        install("editor.desktop", "Editor");
    }
    // Adds an app to the catalogue, with a file on disk.
    QString install(const QString& id, const QString& name, const QString& startupWMClass = {})
    {
        // Registers the entry, then creates an empty file at its path so the app also exists on
        // disk. The file closes when it goes out of scope.
        catalog.add(id, name, startupWMClass);
        QFile file(catalog.pathOf(id));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Catalogue listeners are told only after the file exists, so anything that re-reads the
        // catalogue finds both the entry and the file.
        catalog.announceChange();
        return catalog.pathOf(id);
    }
    QString term() const { return catalog.pathOf("term.desktop"); }
    QString editor() const { return catalog.pathOf("editor.desktop"); }

    // Declared first, so it is built before the catalogue is pointed at it and removed only after
    // everything that uses its files.
    QTemporaryDir folder;
    test::FakeClock clock;
    test::FakeAppCatalog catalog;
    test::FakeProcessTable processes;
    test::FakeWindowSystem windows;
    test::FakeAppOpener opener;
    // Read through the lambda on every launch, so a test can turn bouncing off after the animator
    // is built.
    bool bounceOnLaunch = true;
    // The animator, the monitor and the launcher each take references to members declared above
    // them. Declaring them in another order would hand over objects that are not yet constructed.
    LaunchAnimator animator{clock, [this] { return bounceOnLaunch; }};
    RunningAppsMonitor monitor{windows, catalog, processes, animator, 999};
    AppLauncher launcher{opener, catalog, monitor, animator, clock};
};

TEST_F(AppLauncherTest, StartsAStoppedAppWithABounce)
{
    launcher.launch(term());
    EXPECT_TRUE(animator.isLaunching(term()));
    ASSERT_EQ(opener.starts.size(), 1);
    EXPECT_EQ(opener.starts[0].appPath, term());
    EXPECT_TRUE(opener.starts[0].urls.isEmpty());

    // Start number 0 succeeds, but success alone does not end the bounce.
    opener.finish(0, true);
    EXPECT_TRUE(animator.isLaunching(term())); // until it is seen running
    // A window whose class matches term's "XTerm" lets the monitor see the app running, and that
    // ends the bounce.
    windows.setWindows({normalWindow(1, 10, "XTerm")});
    EXPECT_FALSE(animator.isLaunching(term()));
}

TEST_F(AppLauncherTest, ActivatesARunningAppInsteadOfStartingItAgain)
{
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 11, "XTerm")});
    // Activation picks window 1 here, and no start is made and no bounce begins.
    windows.stacking = {2, 1};
    launcher.launch(term());
    EXPECT_TRUE(animator.launching().isEmpty());
    EXPECT_TRUE(opener.starts.isEmpty());
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{1});
}

TEST_F(AppLauncherTest, ASecondTapWhileStartingStartsNothingMore)
{
    launcher.launch(term());
    // 2000 ms into the first start, the app is still bouncing, so the second tap is swallowed.
    clock.advance(2000);
    launcher.launch(term());
    EXPECT_EQ(opener.starts.size(), 1);
    EXPECT_EQ(animator.launching().size(), 1);

    // The first tap's stop ends the bounce 8 s after it.
    clock.advance(6000);
    // The clock is now at 2000 + 6000 = 8000 ms after the first tap, which is when its bounce
    // stops.
    EXPECT_FALSE(animator.isLaunching(term()));
    // An app that never showed up may be started again after that.
    launcher.launch(term());
    EXPECT_EQ(opener.starts.size(), 2);
}

TEST_F(AppLauncherTest, AFailedStartEndsTheBounceAtOnce)
{
    launcher.launch(term());
    // A failed start ends the bounce at once. The unchanged clock at 0 shows that no time had to
    // pass.
    opener.finish(0, false);
    EXPECT_FALSE(animator.isLaunching(term()));
    EXPECT_EQ(clock.monotonicMs(), 0);
    // And the next tap tries again.
    launcher.launch(term());
    EXPECT_EQ(opener.starts.size(), 2);
}

// A refused launcher is told of, whether it was tapped or had files dropped on it; a start that
// merely failed, or of a file that is gone, is not.
TEST_F(AppLauncherTest, ARefusedLauncherIsToldOfWithWhy)
{
    using platform::LauncherTrust;
    QStringList told;
    // Records each notice as the launcher's file name followed by the trust value as a number, so
    // expected texts look like the refusal string below.
    launcher.setRefusalNotice([&](const QString& path, LauncherTrust trust) {
        told << QFileInfo(path).fileName() + u' ' + QString::number(int(trust));
    });
    const QString refusal = QStringLiteral("term.desktop %1").arg(int(LauncherTrust::notExecutable));
    const struct {
        const char* name;
        bool files;
        platform::LaunchOutcome outcome;
        QStringList expected;
    } cases[] = {
        {"a tap refused", false, {false, LauncherTrust::notExecutable}, {refusal}},
        {"a drop refused", true, {false, LauncherTrust::notExecutable}, {refusal}},
        {"a tap that failed", false, {false, LauncherTrust::trusted}, {}},
        {"a launcher that is gone", false, {false, LauncherTrust::notALauncher}, {}},
        {"a start", false, {true, LauncherTrust::trusted}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        opener.starts.clear();
        if (c.files)
            launcher.openFiles({QUrl::fromLocalFile("/tmp/a.txt")}, term());
        else
            launcher.launch(term());
        ASSERT_EQ(opener.starts.size(), 1);
        // Each case runs its own launch as start 0, because the starts list was cleared just
        // above.
        opener.finish(0, c.outcome);
        EXPECT_EQ(told, c.expected);
        // Only refused taps are checked for an ended bounce. A refused drop leaves its bounce
        // alone.
        if (c.outcome.refused() && !c.files) {
            EXPECT_FALSE(animator.isLaunching(term())); // a refused tap ends its bounce
        }
        // Every case launches term. Moving 8000 ms ahead puts the next case past the guard that
        // would swallow a second start of the same app.
        clock.advance(8000);
    }
}

TEST_F(AppLauncherTest, BounceOffStillOpens)
{
    bounceOnLaunch = false;
    launcher.launch(term());
    launcher.openFiles({QUrl::fromLocalFile("/tmp/a.txt")}, editor());
    EXPECT_TRUE(animator.launching().isEmpty());
    // Both the tap and the file drop reach the opener, in that order, even though nothing bounced.
    EXPECT_EQ(opener.startedPaths(), (QStringList{term(), editor()}));
}

TEST_F(AppLauncherTest, OpensDroppedFilesWithTheApp)
{
    // One URL has a space and one has shell-special characters. Both must reach the opener exactly
    // as given, inside the URL list.
    const QList<QUrl> urls{QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c;rm -rf ~.txt")};
    launcher.openFiles(urls, editor());
    EXPECT_TRUE(animator.isLaunching(editor()));
    ASSERT_EQ(opener.starts.size(), 1);
    EXPECT_EQ(opener.starts[0].urls, urls);

    // A failed open goes unnoticed: the bounce runs its full time.
    opener.finish(0, false);
    EXPECT_TRUE(animator.isLaunching(editor()));
    // 8000 ms after the drop, the bounce has run out even though no window ever appeared.
    clock.advance(8000);
    EXPECT_FALSE(animator.isLaunching(editor()));

    // A running app gets the files without a bounce.
    windows.setWindows({normalWindow(1, 20, "Editor")});
    launcher.openFiles(urls, editor());
    EXPECT_TRUE(animator.launching().isEmpty());
    // The running editor still gets a second start carrying the files, rather than just an
    // activation.
    EXPECT_EQ(opener.starts.size(), 2);
}

TEST_F(AppLauncherTest, OpensTheFirstPathThatExists)
{
    // Which paths exist is asked, never looked at here.
    test::FakeFileWork files;
    // This launcher asks the FakeFileWork about presence and waits for its answer, instead of
    // checking the disk itself.
    AppLauncher asking{opener, catalog, monitor, animator, clock, files};
    const QString missing = folder.path() + "/missing.desktop";
    const auto answer = [&] {
        files.answerPresence([&](const QString& path) {
            return std::optional<platform::FileWork::Presence>({path != missing, false});
        });
    };
    // Nothing starts until the answer comes back.
    asking.openFirstExisting({missing, editor(), term()});
    EXPECT_TRUE(opener.starts.isEmpty());
    // Every path except missing is reported present, so editor, the first present entry after
    // missing, is the only one started.
    answer();
    EXPECT_EQ(opener.startedPaths(), QStringList{editor()});

    // Only missing is waiting for an answer. The empty entry is never asked about.
    asking.openFirstExisting({missing, QString()});
    EXPECT_EQ(files.presenceAsked(), QStringList{missing});
    answer();
    asking.openFirstExisting({});
    // Runs any queued work, so a start from the empty list would have shown up before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.starts.size(), 1);
    // The single bounce is still the editor's from above, because the clock has not moved.
    EXPECT_EQ(animator.launching().size(), 1); // no bounce for what isn't there
}

TEST_F(AppLauncherTest, OpensOnlyTextsThatAreUrls)
{
    // An empty text, texts with no scheme, and a host with a space are all rejected without
    // reaching the opener.
    for (const QString& text :
         {QString(), QString("not a url"), QString("plain"), QString("http://exa mple.org")})
        launcher.openURLString(text);
    EXPECT_TRUE(opener.openedUrls.isEmpty());

    launcher.openURLString("https://open-meteo.com/");
    // A valid URL goes to openedUrls, not to the app starts.
    EXPECT_EQ(opener.openedUrls, QList<QUrl>{QUrl("https://open-meteo.com/")});
}

TEST_F(AppLauncherTest, SettingsPanesOpenTheDesktopsToolOrAreRecorded)
{
    const QString privacy = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    launcher.openURLString(privacy);
    // A pane with no matching tool on this desktop is recorded and nothing is opened.
    EXPECT_EQ(launcher.ignoredSettingsPanes(), QStringList{privacy});
    EXPECT_TRUE(opener.starts.isEmpty());
    EXPECT_TRUE(opener.openedUrls.isEmpty());

    const QString panel = install("gnome-bluetooth-panel.desktop", "Bluetooth");
    launcher.openURLString("x-apple.systempreferences:com.apple.BluetoothSettings");
    // The tool is looked up off the main thread, so the start is waited for, for up to 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.startedPaths() == QStringList{panel}; }, 5000));
    // The pane that was handled is not added to the recorded list, so the count stays 1.
    EXPECT_EQ(launcher.ignoredSettingsPanes().size(), 1);
}

TEST_F(AppLauncherTest, WidgetTapsOpenTheirApps)
{
    const QString monitorApp = install("gnome-system-monitor.desktop", "System Monitor");
    const QString clocks = install("org.gnome.clocks.desktop", "Clocks");
    // Installed alongside clocks, yet the clock widgets still open clocks, which shows that
    // candidate order decides.
    const QString kclock = install("org.kde.kclock.desktop", "KClock");
    const QString power = install("gnome-power-panel.desktop", "Power");
    const QString baobab = install("org.gnome.baobab.desktop", "Disk Usage");

    const struct {
        WidgetKind kind;
        QString expected; // empty: nothing is opened
    } cases[] = {
        {WidgetKind::clock, clocks}, // the first installed candidate wins
        {WidgetKind::worldClock, clocks}, {WidgetKind::cpu, monitorApp},
        {WidgetKind::memory, monitorApp}, {WidgetKind::network, monitorApp},
        {WidgetKind::battery, power},     {WidgetKind::disk, baobab},
        {WidgetKind::date, {}}, // no calendar installed
        {WidgetKind::nextEvent, {}},      {WidgetKind::weather, {}},
        {WidgetKind::bluetooth, {}}, // no Bluetooth tool: the pane is recorded
        {WidgetKind::findMy, {}},         {WidgetKind::pomodoro, {}},
        {WidgetKind::quickToggles, {}},   {WidgetKind::shelf, {}},
    };
    for (const auto& c : cases) {
        opener.starts.clear();
        launcher.performWidgetAction(c.kind);
        // Which candidate is there is told by a worker.
        const QStringList expected = c.expected.isEmpty() ? QStringList() : QStringList{c.expected};
        // Waits up to 5 s for the worker's lookup before the exact comparison below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.startedPaths() == expected; }, 5000));
        EXPECT_EQ(opener.startedPaths(), expected) << rawValue(c.kind).toStdString();
        // Ends that case's bounce so the next case starts from no bounce at all. An empty path is
        // used when nothing was expected.
        animator.stop(c.expected);
        clock.advance(8000); // past the guard against starting an app twice
    }
    // No widget, the weather widget included, opens a URL.
    EXPECT_TRUE(opener.openedUrls.isEmpty());
    // Only the Bluetooth widget's pane is recorded, and only once.
    EXPECT_EQ(launcher.ignoredSettingsPanes(),
              QStringList{"x-apple.systempreferences:com.apple.BluetoothSettings"});
    Q_UNUSED(kclock);
}

TEST_F(AppLauncherTest, NowPlayingOpensTheTracksPlayer)
{
    // No track: the user's music player, the default for music files.
    launcher.performWidgetAction(WidgetKind::nowPlaying);
    EXPECT_TRUE(opener.starts.isEmpty()); // none set

    const QString player = install("player.desktop", "Player");
    // Makes player the default handler for audio/mpeg, which is what the no-track case falls back
    // to.
    catalog.defaults.insert("audio/mpeg", player);
    launcher.performWidgetAction(WidgetKind::nowPlaying);
    EXPECT_EQ(opener.startedPaths(), QStringList{player});

    QString current = "com.spotify.client";
    launcher.setPlayerSource([&] { return current; });
    opener.starts.clear();
    launcher.performWidgetAction(WidgetKind::nowPlaying);
    // While the source names an app, that app is looked for, and a missing one opens nothing
    // instead of falling back to the default.
    EXPECT_TRUE(opener.starts.isEmpty()); // Spotify isn't installed

    // The desktop id differs in case from the source's id and still matches, so the lookup does
    // not depend on case.
    const QString spotify = install("com.spotify.Client.desktop", "Spotify");
    launcher.performWidgetAction(WidgetKind::nowPlaying);
    EXPECT_EQ(opener.startedPaths(), QStringList{spotify});

    current = "com.apple.Music";
    opener.starts.clear();
    // player was started at the second tap and would still be inside the 8 s guard, so the clock
    // is moved past it.
    clock.advance(8000);
    launcher.performWidgetAction(WidgetKind::nowPlaying);
    // With this source id, the audio/mpeg default is opened again.
    EXPECT_EQ(opener.startedPaths(), QStringList{player});
}

} // namespace
