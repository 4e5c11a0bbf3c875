#include "widgets/TrashMonitor.h"
#include "FakeAlerts.h"
#include "FakeClock.h"
#include "FakeSounds.h"
#include "RecordingScriptRunner.h"
#include "TempHomeTest.h"
#include "system/ScriptTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

namespace orvik::test {
namespace {

class TrashMonitorTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_monitor = std::make_unique<TrashMonitor>(m_clock, m_sounds, m_alerts, m_scripts,
                                                   platform::Trash([] { return QStringList{}; }),
                                                   [this] { return m_hasTrash; });
    }

    QString trashFiles() const { return dataHome() + QStringLiteral("/Trash/files"); }
    void putInTrash(const QString& name) {
        QDir().mkpath(trashFiles());
        QFile file(trashFiles() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The listing fails when "files" is not a folder, which holds even for root.
    void makeTrashUnreadable() {
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
        QDir().mkpath(dataHome() + QStringLiteral("/Trash"));
        QFile file(trashFiles());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qsizetype scriptCounts() const { return m_scripts.count(ScriptTexts::countTrash()); }

    FakeClock m_clock;
    FakeSounds m_sounds;
    FakeAlerts m_alerts;
    RecordingScriptRunner m_scripts{false};
    bool m_hasTrash = true;
    std::unique_ptr<TrashMonitor> m_monitor;
};

TEST_F(TrashMonitorTest, ChecksOnTheNextLoopTurnThenEveryThreeSeconds) {
    putInTrash(QStringLiteral("a.txt"));
    EXPECT_FALSE(m_monitor->isFull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_monitor->isFull());

    QFile::remove(trashFiles() + QStringLiteral("/a.txt"));
    m_clock.advance(2999);
    EXPECT_TRUE(m_monitor->isFull());
    m_clock.advance(1);
    EXPECT_FALSE(m_monitor->isFull());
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
    for (const Case& c : cases) {
        putInTrash(QStringLiteral("seed"));
        m_monitor->check();
        ASSERT_TRUE(m_monitor->isFull()) << c.name;
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
        c.change();
        m_monitor->check();
        EXPECT_EQ(m_monitor->isFull(), c.full) << c.name;
        QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively();
    }
    EXPECT_EQ(scriptCounts(), 0);
}

TEST_F(TrashMonitorTest, WithoutATrashItemChecksChangeNothing) {
    m_hasTrash = false;
    putInTrash(QStringLiteral("a.txt"));
    QSignalSpy changes(m_monitor.get(), &TrashMonitor::isFullChanged);
    QCoreApplication::processEvents();
    m_clock.advance(30000);
    m_monitor->check();
    EXPECT_FALSE(m_monitor->isFull());
    EXPECT_EQ(changes.count(), 0);

    m_hasTrash = true;
    m_clock.advance(3000);
    EXPECT_TRUE(m_monitor->isFull());
    EXPECT_EQ(changes.count(), 1);
    m_clock.advance(3000);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(TrashMonitorTest, UnreadableTrashAsksForTheCountAndTakesOnlyWholeNumbers) {
    struct Case {
        std::optional<QString> answer;
        bool before;
        bool after;
    };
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
        m_clock.advance(10001);
        m_monitor->check();
        ASSERT_EQ(m_monitor->isFull(), c.before) << qPrintable(label);
        m_scripts.answer(ScriptTexts::countTrash(), c.answer);
        m_clock.advance(10001);
        m_monitor->check();
        EXPECT_EQ(m_monitor->isFull(), c.after) << qPrintable(label);
    }
}

TEST_F(TrashMonitorTest, CountIsAskedAtMostOnceInTenSeconds) {
    makeTrashUnreadable();
    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("4"));
    m_monitor->check();
    EXPECT_EQ(scriptCounts(), 1);
    EXPECT_TRUE(m_monitor->isFull());

    m_clock.advance(3000); // the timer's check
    m_clock.advance(3000);
    m_clock.advance(3000);
    EXPECT_EQ(scriptCounts(), 1);
    m_clock.advance(1000); // exactly 10 s later
    m_monitor->check();
    EXPECT_EQ(scriptCounts(), 1);
    m_clock.advance(1);
    m_monitor->check();
    EXPECT_EQ(scriptCounts(), 2);
}

TEST_F(TrashMonitorTest, MovingPlaysTheSoundOnceWhenAnyFileMoved) {
    const QUrl movable = QUrl::fromLocalFile(writeFile(QStringLiteral("movable.txt"), "x"));
    const QUrl missing = QUrl::fromLocalFile(homePath() + QStringLiteral("/missing.txt"));
    const QUrl remote(QStringLiteral("https://example.org/file.txt"));
    QSignalSpy changes(m_monitor.get(), &TrashMonitor::isFullChanged);

    m_monitor->moveToTrash({missing, movable, remote});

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
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(movable.toLocalFile()));
}

TEST_F(TrashMonitorTest, NothingMovedOnlyBeeps) {
    const QList<QUrl> drops[] = {
        {},
        {QUrl::fromLocalFile(homePath() + QStringLiteral("/gone.txt")),
         QUrl(QStringLiteral("https://x.org/a"))},
    };
    for (const QList<QUrl>& urls : drops) {
        m_sounds.clear();
        m_monitor->moveToTrash(urls);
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
    m_monitor->check();
    EXPECT_TRUE(m_monitor->isFull());
}

TEST_F(TrashMonitorTest, EmptyingAsksFirstAndCancelChangesNothing) {
    putInTrash(QStringLiteral("a.txt"));
    m_monitor->check();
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
    EXPECT_TRUE(m_scripts.texts().isEmpty());
    EXPECT_TRUE(m_sounds.played().isEmpty());
    EXPECT_TRUE(m_monitor->isFull());
}

TEST_F(TrashMonitorTest, EmptyingRunsTheScriptAndLetsTheNextCheckAskAtOnce) {
    makeTrashUnreadable();
    m_scripts.answer(ScriptTexts::countTrash(), QStringLiteral("2"));
    m_monitor->check();
    ASSERT_TRUE(m_monitor->isFull());

    m_alerts.answer(0);
    m_monitor->emptyTrash();
    EXPECT_EQ(m_scripts.texts(), (QStringList{ScriptTexts::countTrash(), ScriptTexts::emptyTrash()}));
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("empty trash")});
    EXPECT_FALSE(m_monitor->isFull());

    m_monitor->check(); // no time has passed since the last count
    EXPECT_EQ(scriptCounts(), 2);
    EXPECT_TRUE(m_monitor->isFull());
}

} // namespace
} // namespace orvik::test
