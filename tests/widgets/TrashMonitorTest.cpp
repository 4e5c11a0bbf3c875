/*
 * Runs the Trash monitor against a real Trash folder under a temporary home, with a fake clock,
 * fake sounds and alerts and a script runner that records and answers. Each check lists the Trash
 * on a worker and its answer comes back through the event loop, so the helpers wait for the
 * monitor and the emptier to go idle before a test looks. The tests cover the first check on the
 * next loop turn, changes seen through the kernel's reports with no timer kept, what counts as
 * full, the slow poll and the asked count for a Trash that cannot be listed, moving files in, and
 * emptying. trash-cli's trash-put and trash-list are run to show that both sides read the same
 * Trash.
 */
#include "widgets/TrashMonitor.h"
#include "FakeAlerts.h"
#include "FakeClock.h"
#include "FakeSounds.h"
#include "FileClock.h"
#include "RecordingScriptRunner.h"
#include "TempHomeTest.h"
#include "platform/folders/FolderChanges.h"
#include "system/ScriptTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace orvik::test {
namespace {

// Each test gets a new monitor in SetUp, built over the members below. m_monitor is declared last,
// so it is destroyed before the clock, emptier and fakes it holds.
class TrashMonitorTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The lambda reads m_hasTrash at each check, so a test can switch the Trash item on or off
        // between checks without building a new monitor.
        m_monitor = std::make_unique<TrashMonitor>(m_clock, m_sounds, m_alerts, m_scripts,
                                                   platform::Trash([] { return QStringList{}; }), m_emptier,
                                                   [this] { return m_hasTrash; });
    }

    // The Trash is looked at on a worker; its answer arrives through the event loop.
    void settle() {
        // Waits for both workers, the monitor's listing and the emptier's erasing. A fixed delay
        // would race with them.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !m_monitor->isChecking() && !m_emptier.isEmptying(); }, 20000));
        // One more pass of the loop handles whatever was posted as the worker finished, before the
        // test reads the monitor.
        QCoreApplication::processEvents();
    }
    void checkNow() {
        m_monitor->check();
        settle();
    }
    void advance(qint64 ms) {
        m_clock.advance(ms);
        // Whatever the advance started, a poll or a count, has finished before this returns.
        settle();
    }
    // Lets the kernel's reports arrive and their bursts settle, until `seen` holds, without
    // the clock ever reaching the slow poll: what is seen was seen through a report.
    bool seenThroughReports(const std::function<bool()>& seen) {
        // Fake time is measured from here. Real time passes only inside qWaitFor.
        const qint64 start = m_clock.monotonicMs();
        const bool found = QTest::qWaitFor(
            [&] {
                // Moves a burst of reports on by settleMs of fake time, so the burst ends without
                // waiting for real time.
                if (m_monitor->isSettling())
                    m_clock.advance(platform::FolderChanges::settleMs);
                // `seen` counts only once no listing is in flight, so a half-finished check cannot
                // satisfy it.
                return !m_monitor->isChecking() && seen();
            },
            10000);
        // If the fake time spent settling reached fallbackIntervalMs, the slow poll could have
        // found the change instead, and the test would prove nothing about reports.
        EXPECT_LT(m_clock.monotonicMs() - start, TrashMonitor::fallbackIntervalMs);
        return found;
    }

    // The files half of the freedesktop Trash layout. The info entries sit beside it.
    QString trashFiles() const { return dataHome() + QStringLiteral("/Trash/files"); }
    void putInTrash(const QString& name) {
        // Makes the folders first. The file is put straight into files with no info entry, which
        // is enough for the listing.
        QDir().mkpath(trashFiles());
        QFile file(trashFiles() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The listing fails when "files" is not a folder, which holds even for root.
    void makeTrashUnreadable() {
        // A plain file named "files" makes the listing fail even for root, where mode bits alone
        // would not.
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
        QDir().mkpath(dataHome() + QStringLiteral("/Trash"));
        QFile file(trashFiles());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // How many times the count script has run.
    qsizetype scriptCounts() const { return m_scripts.count(ScriptTexts::countTrash()); }

    FakeClock m_clock;
    platform::TrashEmptier m_emptier;
    FakeSounds m_sounds;
    FakeAlerts m_alerts;
    RecordingScriptRunner m_scripts{false};
    bool m_hasTrash = true;
    std::unique_ptr<TrashMonitor> m_monitor;
};

TEST_F(TrashMonitorTest, ChecksOnTheNextLoopTurnThenOnEachChangeTheKernelReports) {
    // The file is in place before the first check, yet isFull stays false until the loop turns.
    // This shows the check is queued, not run in the constructor.
    putInTrash(QStringLiteral("a.txt"));
    EXPECT_FALSE(m_monitor->isFull());
    QCoreApplication::processEvents();
    settle();
    EXPECT_TRUE(m_monitor->isFull());
    EXPECT_EQ(m_monitor->watchedFolders(), QStringList{trashFiles()});
    EXPECT_EQ(m_clock.activeTimers(), 0) << "an idle Trash wakes nothing";

    QFile::remove(trashFiles() + QStringLiteral("/a.txt"));
    EXPECT_TRUE(seenThroughReports([&] { return !m_monitor->isFull(); }));

    // A file moved in by another program, as a file manager trashes.
    const QString file = writeFile(QStringLiteral("moved.txt"), "x");
    // A rename into the folder, with no helper involved, must still be reported.
    ASSERT_TRUE(QFile::rename(file, trashFiles() + QStringLiteral("/moved.txt")));
    EXPECT_TRUE(seenThroughReports([&] { return m_monitor->isFull(); }));
    settle();
    // After the burst settles, no timer is left running.
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

// Before anything was ever trashed there is no Trash folder to watch: the nearest folder above
// it is, until the Trash is made.
TEST_F(TrashMonitorTest, ATrashMadeLaterIsSeenAndThenWatchedItself) {
    QCoreApplication::processEvents();
    settle();
    EXPECT_FALSE(m_monitor->isFull());
    EXPECT_EQ(m_clock.activeTimers(), 0);

    // trash-put creates the Trash. The monitor must both see it full and move its watch down to
    // the files folder.
    QProcess put;
    put.start(QStringLiteral("trash-put"), {writeFile(QStringLiteral("first.txt"), "x")});
    ASSERT_TRUE(put.waitForFinished(20000));
    EXPECT_TRUE(seenThroughReports([&] {
        return m_monitor->isFull() && m_monitor->watchedFolders() == QStringList{trashFiles()};
    }));
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

TEST_F(TrashMonitorTest, FullnessFollowsTheFilesFolder) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool full;
    };
    const Case cases[] = {
        {"only names that never count",
         [&] {
             putInTrash(QStringLiteral(".DS_Store"));
             putInTrash(QStringLiteral(".localized"));
         },
         false},
        {"a hidden file", [&] { putInTrash(QStringLiteral(".hidden")); }, true},
        {"a folder", [&] { QDir().mkpath(trashFiles() + QStringLiteral("/folder")); }, true},
        // Nothing has been trashed yet, or the Trash was deleted by hand: empty, not unknown.
        {"no files folder", [&] { QDir().mkpath(dataHome() + QStringLiteral("/Trash/info")); }, false},
        {"no Trash at all", [] {}, false},
    };
    // Each case starts from a Trash seen full and then removed. The second check must list again
    // rather than keep the last answer.
    for (const Case& c : cases) {
        putInTrash(QStringLiteral("seed"));
        checkNow();
        ASSERT_TRUE(m_monitor->isFull()) << c.name;
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
        c.change();
        checkNow();
        EXPECT_EQ(m_monitor->isFull(), c.full) << c.name;
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
    }
    // Every case was answered by listing or by a missing folder, so the count script never ran.
    EXPECT_EQ(scriptCounts(), 0);
}

TEST_F(TrashMonitorTest, WithoutATrashItemNothingIsCheckedAndNoTimerIsKept) {
    // With no Trash item, no check looks at the Trash, even though a file is in it.
    m_hasTrash = false;
    putInTrash(QStringLiteral("a.txt"));
    QSignalSpy changes(m_monitor.get(), &TrashMonitor::isFullChanged);
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to look at: no timer wakes the dock";
    // 30 s of fake time fire nothing, because no timer exists.
    advance(30000);
    checkNow();
    EXPECT_FALSE(m_monitor->isFull());
    EXPECT_EQ(changes.count(), 0);

    EXPECT_TRUE(m_monitor->watchedFolders().isEmpty());

    // The item arrives and the dock asks again: a look at once, then one at each change.
    m_hasTrash = true;
    checkNow();
    EXPECT_TRUE(m_monitor->isFull());
    // Turning the item on gives one look and one change, from empty to full.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(m_clock.activeTimers(), 0);
    QFile::remove(trashFiles() + QStringLiteral("/a.txt"));
    // The watch set up by that look reports the removal, which is the second change.
    EXPECT_TRUE(seenThroughReports([&] { return !m_monitor->isFull(); }));
    EXPECT_EQ(changes.count(), 2);

    // The item goes and the dock asks again: nothing is watched any more.
    m_hasTrash = false;
    checkNow();
    EXPECT_TRUE(m_monitor->watchedFolders().isEmpty());
    putInTrash(QStringLiteral("b.txt"));
    // A real 50 ms wait lets any report arrive. None is acted on, because nothing is watched.
    QTest::qWait(50);
    EXPECT_FALSE(m_monitor->isSettling());
    EXPECT_EQ(m_clock.activeTimers(), 0);
    EXPECT_EQ(changes.count(), 2);
}

// The desktop's count of a Trash that cannot be listed, and trash folders whose changes are
// not all reported, are followed by a slow poll.
TEST_F(TrashMonitorTest, AnUnreadableTrashIsPolledSlowly) {
    makeTrashUnreadable();
    // With the listing failing, the desktop's count decides. "0" reads as empty and starts the
    // slow poll.
    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("0"));
    checkNow();
    EXPECT_FALSE(m_monitor->isFull());
    EXPECT_TRUE(m_monitor->isPolling());

    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("3"));
    // Exactly one fallback interval later the poll asks again and gets "3", so the Trash reads as
    // full.
    advance(TrashMonitor::fallbackIntervalMs);
    EXPECT_TRUE(m_monitor->isFull());

    // Readable again: the poll stops.
    QFile::remove(trashFiles());
    putInTrash(QStringLiteral("a.txt"));
    checkNow();
    EXPECT_FALSE(m_monitor->isPolling());
}

TEST_F(TrashMonitorTest, UnreadableTrashAsksForTheCountAndTakesOnlyWholeNumbers) {
    struct Case {
        std::optional<QString> answer;
        bool before;
        bool after;
    };
    // A count of zero or below reads as empty, and above zero as full, with an optional plus sign.
    // Any other answer leaves isFull as it was: empty, none, surrounding whitespace, a fraction, a
    // lone sign, or a number too large to hold. Each case's "before" is chosen so that keeping the
    // old value differs from each possible reading.
    const Case cases[] = {
        {QStringLiteral("0"), true, false},     {QStringLiteral("12"), false, true},
        {QStringLiteral("+3"), false, true},    {QStringLiteral("-2"), true, false},
        {QStringLiteral(""), true, true},       {std::nullopt, true, true},
        {QStringLiteral("many"), false, false}, {QStringLiteral(" 3"), false, false},
        {QStringLiteral("3\n"), false, false},  {QStringLiteral("1.5"), false, false},
        {QStringLiteral("+"), false, false},    {QStringLiteral("99999999999999999999"), false, false},
    };
    makeTrashUnreadable();
    for (const Case& c : cases) {
        const QString label = c.answer ? u'"' + *c.answer + u'"' : QStringLiteral("nothing");
        // The timer's own checks may ask first; either way the answer decides.
        m_scripts.answer(ScriptTexts::countTrash(), c.before ? QStringLiteral("1") : QStringLiteral("0"));
        // 10001 ms passes the limit on asking for the count, which exactly 10 s does not, so the
        // check below asks again.
        advance(10001);
        checkNow();
        ASSERT_EQ(m_monitor->isFull(), c.before) << qPrintable(label);
        m_scripts.answer(ScriptTexts::countTrash(), c.answer);
        advance(10001);
        checkNow();
        EXPECT_EQ(m_monitor->isFull(), c.after) << qPrintable(label);
    }
}

TEST_F(TrashMonitorTest, CountIsAskedAtMostOnceInTenSeconds) {
    makeTrashUnreadable();
    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("4"));
    checkNow();
    EXPECT_EQ(scriptCounts(), 1);
    EXPECT_TRUE(m_monitor->isFull());

    // Asked at 0, then checked at 3 s, 9 s and 10 s with no new ask. The ask comes only at 10 s
    // plus 1 ms, strictly more than 10000 ms after the last one.
    advance(3000);
    checkNow();
    advance(6000);
    checkNow();
    EXPECT_EQ(scriptCounts(), 1);
    advance(1000); // exactly 10 s later
    checkNow();
    EXPECT_EQ(scriptCounts(), 1);
    advance(1);
    checkNow();
    EXPECT_EQ(scriptCounts(), 2);
}

TEST_F(TrashMonitorTest, MovingPlaysTheSoundOnceWhenAnyFileMoved) {
    const QUrl movable = QUrl::fromLocalFile(writeFile(QStringLiteral("movable.txt"), "x"));
    const QUrl missing = QUrl::fromLocalFile(homePath() + QStringLiteral("/missing.txt"));
    const QUrl remote(QStringLiteral("https://example.org/file.txt"));
    QSignalSpy changes(m_monitor.get(), &TrashMonitor::isFullChanged);

    // Whoever shows the file's folder is told once the move has ended, not before.
    QStringList told;
    // Of the three URLs, only movable can be moved. The missing file and the remote URL are
    // skipped without failing the move.
    m_monitor->moveToTrash({missing, movable, remote}, [&] {
        // Records whether the file was still in place when the callback ran, which tells whether
        // it was told before or after the move.
        told << (QFileInfo::exists(movable.toLocalFile()) ? QStringLiteral("still there")
                                                          : QStringLiteral("gone"));
    });
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->isMoving(); }, 10000));
    EXPECT_EQ(told, QStringList{QStringLiteral("gone")});

    // One sound for the whole drop, though three URLs were given.
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("drag to trash")});
    EXPECT_EQ(m_sounds.beeps(), 0);
    EXPECT_TRUE(m_monitor->isFull());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(movable.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/movable.txt")));

    // trash-cli, reading the Trash on its own, finds the file under its original path.
    QProcess list;
    list.start(QStringLiteral("trash-list"), {});
    ASSERT_TRUE(list.waitForFinished(20000));
    // trash-list lists the file under its original path, so the move wrote an info entry trash-cli
    // can read.
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(movable.toLocalFile()));
}

TEST_F(TrashMonitorTest, NothingMovedOnlyBeeps) {
    // Two drops: an empty one, and one where nothing is movable.
    const QList<QUrl> drops[] = {
        {},
        {QUrl::fromLocalFile(homePath() + QStringLiteral("/gone.txt")),
         QUrl(QStringLiteral("https://x.org/a"))},
    };
    for (const QList<QUrl>& urls : drops) {
        m_sounds.clear();
        int told = 0;
        m_monitor->moveToTrash(urls, [&] { ++told; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->isMoving(); }, 10000));
        // The callback still runs exactly once, and a beep takes the place of the sound.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(m_sounds.beeps(), 1);
        EXPECT_TRUE(m_sounds.played().isEmpty());
        EXPECT_FALSE(m_monitor->isFull());
    }
}

TEST_F(TrashMonitorTest, FilesPutThereByTrashCliMakeItFull) {
    const QString file = writeFile(QStringLiteral("from-cli.txt"), "x");
    QProcess put;
    put.start(QStringLiteral("trash-put"), {file});
    ASSERT_TRUE(put.waitForFinished(20000));
    checkNow();
    EXPECT_TRUE(m_monitor->isFull());
}

TEST_F(TrashMonitorTest, EmptyingAsksFirstAndCancelChangesNothing) {
    putInTrash(QStringLiteral("a.txt"));
    checkNow();
    // Both answers cancel: 1 is the second button, and -1 is the alert closed without a button.
    for (const int answer : {1, -1}) { // "Cancel", or the alert closed another way
        m_alerts.answer(answer);
        m_monitor->emptyTrash();
    }
    ASSERT_EQ(m_alerts.shown().size(), 2);
    const platform::Alert& alert = m_alerts.shown().front();
    EXPECT_EQ(alert.style, platform::Alert::Style::Warning);
    EXPECT_EQ(alert.messageText,
              QStringLiteral("Are you sure you want to permanently erase the items in the Trash?"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("You can't undo this action."));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Empty Trash"), QStringLiteral("Cancel")}));
    // Nothing was run or played, and the Trash is still full.
    EXPECT_TRUE(m_scripts.texts().isEmpty());
    EXPECT_TRUE(m_sounds.played().isEmpty());
    EXPECT_TRUE(m_monitor->isFull());
}

TEST_F(TrashMonitorTest, EmptyingRunsTheScriptAndLetsTheNextCheckAskAtOnce) {
    makeTrashUnreadable();
    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("2"));
    checkNow();
    ASSERT_TRUE(m_monitor->isFull());

    // 0 is the first button, "Empty Trash".
    m_alerts.answer(0);
    m_monitor->emptyTrash();
    // The empty script runs after the earlier count.
    EXPECT_EQ(m_scripts.texts(), (QStringList{ScriptTexts::countTrash(), ScriptTexts::emptyTrash()}));
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("empty trash")});
    EXPECT_FALSE(m_monitor->isFull());

    // Emptying lifts the ten-second limit, so this check asks at once. The recorder still answers
    // "2", which makes the Trash read full again.
    checkNow(); // no time has passed since the last count
    EXPECT_EQ(scriptCounts(), 2);
    EXPECT_TRUE(m_monitor->isFull());
}

// Empties on the monitor's own emptier, as the desktop's runner does with the shared one.
class EmptyingScriptRunner : public RecordingScriptRunner {
public:
    explicit EmptyingScriptRunner(platform::TrashEmptier& emptier)
        : RecordingScriptRunner(false)
        , m_emptier(emptier) {}
    std::optional<QString> run(const QString& text) override {
        // Starts a real erase on the shared emptier, so the monitor sees isEmptying while the
        // script is recorded as usual.
        if (text == ScriptTexts::emptyTrash())
            m_emptier.start(platform::Trash([] { return QStringList{}; }));
        return RecordingScriptRunner::run(text);
    }

private:
    platform::TrashEmptier& m_emptier;
};

// The Trash tile shows full until the emptying has really ended, and then shows what is left:
// a file trashed while a Trash of 20,000 items was erased keeps it full.
TEST_F(TrashMonitorTest, TheTrashStaysFullUntilTheEmptyingHasEnded) {
    EmptyingScriptRunner scripts(m_emptier);
    // This monitor's Trash item is always present.
    TrashMonitor monitor(m_clock, m_sounds, m_alerts, scripts, platform::Trash([] { return QStringList{}; }),
                         m_emptier, [] { return true; });
    ASSERT_TRUE(QDir().mkpath(trashFiles()) && QDir().mkpath(dataHome() + QStringLiteral("/Trash/info")));
    const QByteArray files = QFile::encodeName(trashFiles()) + '/';
    const QByteArray info = QFile::encodeName(dataHome()) + "/Trash/info/";
    // 20,000 items, each with an info entry, make the erase take long enough for a trash-put to
    // land while it runs. O_EXCL makes each name fail if it already exists.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray name = "item-" + QByteArray::number(i);
        const QByteArray text = "[Trash Info]\nPath=/old/" + name + "\nDeletionDate=2024-01-02T03:04:05\n";
        const int infoFile =
            ::open(info + name + ".trashinfo", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(infoFile, 0);
        ASSERT_EQ(::write(infoFile, text.constData(), size_t(text.size())), text.size());
        ::close(infoFile);
        const int file = ::open(files + name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    monitor.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isChecking(); }, 20000));
    ASSERT_TRUE(monitor.isFull());
    QSignalSpy changes(&monitor, &TrashMonitor::isFullChanged);
    waitForFileClockTick();

    m_alerts.answer(0);
    monitor.emptyTrash();
    // The sound plays when the emptying starts, but isFull stays true while the emptier runs.
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("empty trash")});
    EXPECT_TRUE(monitor.isFull());
    const QString meanwhile = writeFile(QStringLiteral("meanwhile.txt"), "keep");
    QProcess put;
    put.start(QStringLiteral("trash-put"), {meanwhile});
    ASSERT_TRUE(put.waitForFinished(20000));
    ASSERT_TRUE(m_emptier.isEmptying());
    // A check during the erase changes nothing.
    monitor.check(); // the timer's checks change nothing meanwhile
    EXPECT_TRUE(monitor.isFull());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_emptier.isEmptying() && !monitor.isChecking(); }, 120000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(monitor.isFull());
    // No change was signalled: the file put in meanwhile kept the Trash full from start to end.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("meanwhile.txt")});
    QProcess list;
    list.start(QStringLiteral("trash-list"), {});
    ASSERT_TRUE(list.waitForFinished(20000));
    // Its info entry was kept too, so trash-cli still lists it.
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(meanwhile));

    // Emptying what is left: once that has ended, the Trash is empty.
    waitForFileClockTick();
    m_alerts.answer(0);
    monitor.emptyTrash();
    EXPECT_TRUE(monitor.isFull());
    // A second emptying leaves isFull true until the erase ends, then it flips once to empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isFull(); }, 60000));
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
} // namespace orvik::test
