// Work on files routed by mount: a plain folder that the mount table calls a FUSE mount is
// served by file workers, processes of their own, exactly as a folder on a mount that answers is
// served on the dock's threads; a worker that stops answering is left behind, never waited for.
#include "platform/linux/filework/MountFileWork.h"

#include "platform/files/Trash.h"

#include "Heartbeat.h"
#include "LogCapture.h"
#include "ProcFiles.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

class MountFileWorkTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_here = QDir(homePath()).canonicalPath() + QStringLiteral("/here");
        m_away = QDir(homePath()).canonicalPath() + QStringLiteral("/away");
        for (const QString& folder : {m_here, m_away}) {
            QDir().mkpath(folder + QStringLiteral("/Folder"));
            write(folder + QStringLiteral("/notes.txt"), "hello");
            write(folder + QStringLiteral("/b.txt"), "b");
            QFile::link(QStringLiteral("loop"), folder + QStringLiteral("/loop"));
        }
        m_work = makeWork();
    }
    void TearDown() override
    {
        m_work.reset();
        TempHomeTest::TearDown();
    }

    // The table calls `away` a FUSE mount; it is a plain folder beside `here`.
    std::unique_ptr<MountFileWork> makeWork(const QString& program = QStringLiteral(ORVIK_FILE_WORKER))
    {
        const QByteArray table = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                 "60 28 0:42 / " +
                                 QFile::encodeName(m_away) + " rw - fuse Daemon rw\n";
        return std::make_unique<MountFileWork>(program, [table] { return MountTable::parse(table); });
    }

    static void write(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Every answer `ask` gets (done may run once per group of paths), gathered until `complete`.
    template <typename Answer>
    static Answer answerOf(const std::function<void(std::function<void(Answer)>)>& ask,
                           const std::function<bool(const Answer&)>& complete = {})
    {
        Answer gathered{};
        bool answered = false;
        ask([&](Answer answer) {
            if constexpr (std::is_same_v<Answer, QHash<QString, FileKind>> ||
                          std::is_same_v<Answer, QHash<QString, FileWork::Presence>> ||
                          std::is_same_v<Answer, QHash<QString, LauncherFile>> ||
                          std::is_same_v<Answer, QHash<QString, std::optional<QByteArray>>>)
                gathered.insert(answer);
            else
                gathered = answer;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered && (!complete || complete(gathered)); }, 20000));
        return gathered;
    }

    QString m_here;
    QString m_away;
    QObject m_context;
    std::unique_ptr<MountFileWork> m_work;
};

TEST_F(MountFileWorkTest, AMountThatMayStallIsServedByAFileWorkerAsAnyOtherIsServedHere)
{
    for (const QString& root : {m_here, m_away}) {
        SCOPED_TRACE(qPrintable(root));
        const bool away = root == m_away;
        const QString notes = root + QStringLiteral("/notes.txt");
        const QString folder = root + QStringLiteral("/Folder");
        const QString loop = root + QStringLiteral("/loop");
        const QString missing = root + QStringLiteral("/missing.pdf");

        const auto kinds = answerOf<QHash<QString, FileKind>>(
            [&](auto done) {
                m_work->probe({notes, folder, loop, missing}, &m_context, done);
            },
            [](const auto& got) { return got.size() == 4; });
        EXPECT_EQ(kinds.value(notes), (FileKind{true, false, QStringLiteral("text/plain")}));
        EXPECT_EQ(kinds.value(folder), FileKinds::folder());
        EXPECT_EQ(kinds.value(loop), (FileKind{true, false, QStringLiteral("inode/symlink")}));
        EXPECT_EQ(kinds.value(missing), (FileKind{false, false, QStringLiteral("application/pdf")}));

        const auto presence = answerOf<QHash<QString, FileWork::Presence>>(
            [&](auto done) {
                m_work->findPresence({notes, missing}, &m_context, done);
            },
            [](const auto& got) { return got.size() == 2; });
        EXPECT_EQ(presence.value(notes), (FileWork::Presence{true, away}));
        EXPECT_EQ(presence.value(missing), (FileWork::Presence{false, away}));

        FolderWatch watch;
        const auto listed = answerOf<FileWork::Listed>([&](auto done) {
            m_work->list(root, {FileWork::ListOrder::name, FileWork::ListOrder::kind}, 2, true,
                         watch.registrar(), &m_context, done);
        });
        EXPECT_EQ(listed.listings, (QList<QStringList>{{"b.txt", "Folder"}, {"Folder", "loop"}}));
        EXPECT_EQ(listed.kinds.value(root + QStringLiteral("/b.txt")).mimeType, QStringLiteral("text/plain"));
        EXPECT_EQ(listed.kinds.value(root + QStringLiteral("/loop")).mimeType,
                  QStringLiteral("inode/symlink"));
        // Only what is looked at here is watched.
        EXPECT_EQ(listed.watch.coverage == FolderWatch::Coverage::full, !away);

        const QString dropped = homePath() + QStringLiteral("/dropped.txt");
        write(dropped, "x");
        const auto moved = answerOf<QStringList>(
            [&](auto done) { m_work->moveIntoFolder({dropped}, folder, &m_context, done); });
        EXPECT_EQ(moved, QStringList{folder + QStringLiteral("/dropped.txt")});
        EXPECT_FALSE(QFileInfo::exists(dropped));

        const auto inTrash =
            answerOf<QString>([&](auto done) { m_work->moveToTrash(moved.value(0), &m_context, done); });
        EXPECT_TRUE(inTrash.endsWith(QStringLiteral("/files/dropped.txt"))) << qPrintable(inTrash);
        // The home trash, with the mount's own trash folders when it is the mount that may stall.
        const FileWork::TrashPlaces places{true, away ? QStringList{m_away} : QStringList()};
        const auto look = answerOf<FileWork::TrashLook>(
            [&](auto done) { m_work->lookAtTrash(places, watch.registrar(), &m_context, done); });
        EXPECT_EQ(look.state, TrashState::HasItems);
        EXPECT_TRUE(answerOf<bool>(
            [&](auto done) { m_work->emptyTrash(places, Trash::fileClockNs(), &m_context, done); }));

        // Launchers: judged and read alike, whichever side reads them.
        const QByteArray text = "[Desktop Entry]\nType=Application\nName=N\nExec=true\n";
        QDir().mkpath(root + QStringLiteral("/Apps"));
        const QString own = root + QStringLiteral("/Apps/own.desktop");
        const QString download = root + QStringLiteral("/Apps/download.desktop");
        write(own, text);
        write(download, text);
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(download, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        const QString noLauncher = root + QStringLiteral("/Apps/missing.desktop");
        const auto launchers = answerOf<QHash<QString, LauncherFile>>(
            [&](auto done) {
                m_work->readLaunchers({own, download, noLauncher}, {}, &m_context, done);
            },
            [](const auto& got) { return got.size() == 3; });
        EXPECT_EQ(launchers.value(own), (LauncherFile{LauncherTrust::trusted, text}));
        EXPECT_EQ(launchers.value(download), (LauncherFile{LauncherTrust::notExecutable, text}));
        EXPECT_EQ(launchers.value(noLauncher), LauncherFile());

        // A file written whole and read back; nothing read of what is no regular file.
        const QString written = root + QStringLiteral("/Apps/chosen.orviktheme");
        EXPECT_EQ(answerOf<std::optional<QString>>(
                      [&](auto done) { m_work->writeFile(written, "{}", &m_context, done); }),
                  std::nullopt);
        const auto files = answerOf<QHash<QString, std::optional<QByteArray>>>(
            [&](auto done) {
                m_work->readFiles({written, noLauncher, root + QStringLiteral("/Apps")}, 1024, &m_context,
                                  done);
            },
            [](const auto& got) { return got.size() == 3; });
        EXPECT_EQ(files.value(written), QByteArray("{}"));
        EXPECT_EQ(files.value(noLauncher), std::nullopt);
        EXPECT_EQ(files.value(root + QStringLiteral("/Apps")), std::nullopt);

        // Work on the mount that may stall ran in a file worker; the rest never started one.
        EXPECT_EQ(m_work->workerProcesses().size(), away ? 1 : 0);
    }
}

TEST_F(MountFileWorkTest, AWorkerThatStopsAnsweringIsLeftBehindAndNeverWaitedFor)
{
    const QString notes = m_away + QStringLiteral("/notes.txt");
    const auto probe = [&](bool* answered) {
        m_work->probe({notes}, &m_context, [answered](const QHash<QString, FileKind>&) { *answered = true; });
    };
    bool first = false;
    probe(&first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first; }, 20000));
    ASSERT_EQ(m_work->workerProcesses().size(), 1);
    const pid_t stopped = m_work->workerProcesses().front();

    // As good as a worker held by a dead mount: it takes requests and answers none.
    ::kill(stopped, SIGSTOP);
    bool held = false;
    probe(&held);
    QTest::qWait(MountFileWork::stallMs + 300);
    EXPECT_FALSE(held);
    // The next goes to a fresh worker.
    bool fresh = false;
    probe(&fresh);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh; }, 20000));
    EXPECT_EQ(m_work->workerProcesses().size(), MountFileWork::workersPerMount);
    EXPECT_TRUE(m_work->workerProcesses().contains(stopped));

    // What it was asked is still answered once it goes on.
    ::kill(stopped, SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held; }, 20000));

    // Let go while it is held: nothing waits for it, and it is reaped once it has ended.
    ::kill(stopped, SIGSTOP);
    bool never = false;
    m_work->probe({notes}, &m_context, [&never](const QHash<QString, FileKind>&) { never = true; });
    QElapsedTimer letGo;
    letGo.start();
    m_work.reset();
    EXPECT_LT(letGo.elapsed(), 1000);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(stopped)); }, 10000))
        << "the worker was not reaped";
    EXPECT_FALSE(never);
}

// A worker that ends while it is asked (it crashed, or was killed) leaves nobody waiting: the
// kinds it owed are told by their names, and the next request starts another worker.
TEST_F(MountFileWorkTest, AWorkerThatEndsLeavesNobodyWaiting)
{
    const QString notes = m_away + QStringLiteral("/notes.txt");
    const QString script = m_away + QStringLiteral("/run");
    write(script, "#!/bin/sh\n");
    const auto kindsOf = [&](const QStringList& paths) {
        return answerOf<QHash<QString, FileKind>>([&](auto done) { m_work->probe(paths, &m_context, done); });
    };
    ASSERT_EQ(kindsOf({notes}).value(notes).mimeType, QStringLiteral("text/plain"));
    const pid_t ended = m_work->workerProcesses().value(0);
    ::kill(ended, SIGSTOP);
    bool answered = false;
    QHash<QString, FileKind> owed;
    m_work->probe({script}, &m_context, [&](const QHash<QString, FileKind>& kinds) {
        owed = kinds;
        answered = true;
    });
    QTest::qWait(200);
    ::kill(ended, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(owed.value(script), FileKinds::byName(script));
    // By its contents ("#!/bin/sh") once a worker looks again.
    EXPECT_EQ(kindsOf({script}).value(script).mimeType, QStringLiteral("application/x-shellscript"));
    EXPECT_FALSE(m_work->workerProcesses().contains(ended));
}

// A broken install, the worker missing where it is looked for: said once, naming where that is,
// and what it was asked fails as it does when a worker ends.
TEST_F(MountFileWorkTest, AMissingFileWorkerIsSaidOnceAndItsWorkFails)
{
    test::LogCapture log;
    const QString missing = homePath() + QStringLiteral("/lib/orvik/orvik-file-worker");
    m_work = makeWork(missing);
    for (int i = 0; i < 2; ++i) {
        const auto listed = answerOf<FileWork::Listed>([&](auto done) {
            FolderWatch watch;
            m_work->list(m_away, {FileWork::ListOrder::name}, 80, false, watch.registrar(), &m_context, done);
        });
        EXPECT_EQ(listed.listings, QList<QStringList>{QStringList()});
    }
    const QStringList said = log.warningsContaining(missing);
    ASSERT_EQ(said.size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("(No such file or directory)"))) << said[0].toStdString();
    EXPECT_TRUE(m_work->workerProcesses().isEmpty());
}

// A worker that sends what it was not asked is let go as a stalled one is: killed and reaped, the
// request it owed failing as one that timed out does, while the GUI thread goes on and memory
// stays bounded; the next request goes to a fresh worker. (The hostile worker answers the first
// listing it is asked for so, then it is the real worker.)
class HostileFileWorkerTest : public MountFileWorkTest, public testing::WithParamInterface<const char*> {
protected:
    // The GUI thread's time on the processor so far, in ms.
    static qint64 guiThreadCpuMs()
    {
        const QList<QByteArray> fields = test::statFields(::getpid(), ::getpid());
        return (fields.value(13).toLongLong() + fields.value(14).toLongLong()) * 1000 /
               ::sysconf(_SC_CLK_TCK);
    }
    // The most this process has held since now, as VmHWM then tells.
    static void resetPeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
        ASSERT_EQ(clear.write("5"), 1);
    }
    static qint64 allowedGapMs()
    {
        static const qint64 allowed = test::allowedHeartbeatGapMs();
        return allowed;
    }
};

TEST_P(HostileFileWorkerTest, IsLetGoWhileTheGuiThreadGoesOnAndAFreshWorkerTakesTheNextRequest)
{
    const QByteArray mode = GetParam();
    const QString once = homePath() + QStringLiteral("/hostile");
    write(once, "");
    test::ScopedEnvironment hostileMode("ORVIK_HOSTILE_WORKER", mode);
    test::ScopedEnvironment hostileOnce("ORVIK_HOSTILE_WORKER_ONCE", QFile::encodeName(once));
    m_work = makeWork(QStringLiteral(ORVIK_HOSTILE_FILE_WORKER));
    const qint64 allowedGap = allowedGapMs();
    const auto list = [&](const std::function<void(FileWork::Listed)>& done) {
        FolderWatch watch;
        m_work->list(m_away, {FileWork::ListOrder::name}, 80, true, watch.registrar(), &m_context, done);
    };

    resetPeakMemory();
    const qint64 residentBefore = test::memoryKiB(::getpid(), "VmRSS");
    const qint64 cpuBefore = guiThreadCpuMs();
    test::Heartbeat heartbeat;
    QElapsedTimer watched;
    watched.start();
    std::optional<FileWork::Listed> listed;
    list([&](FileWork::Listed answer) { listed = std::move(answer); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(once + QStringLiteral(".pid")); }, 20000));
    QFile pidFile(once + QStringLiteral(".pid"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pidFile.size() > 0; }, 5000));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t hostile = pid_t(pidFile.readAll().toLongLong());
    ASSERT_GT(hostile, 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, 20000))
        << "the request was never answered";
    const qint64 answeredMs = watched.elapsed();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(hostile)); }, 20000))
        << "the worker was never let go";
    const qint64 letGoMs = watched.elapsed();
    const qint64 cpuMs = guiThreadCpuMs() - cpuBefore;
    const qint64 grownKiB = test::memoryKiB(::getpid(), "VmHWM") - residentBefore;
    std::printf("a worker that answers %s: answered after %lld ms, let go after %lld ms; GUI thread busy "
                "%lld ms (%lld %%), longest wait %lld ms (allowed %lld); peak memory +%lld KiB\n",
                mode.constData(), static_cast<long long>(answeredMs), static_cast<long long>(letGoMs),
                static_cast<long long>(cpuMs),
                static_cast<long long>(cpuMs * 100 / std::max<qint64>(1, letGoMs)),
                static_cast<long long>(heartbeat.longestGapMs()), static_cast<long long>(allowedGap),
                static_cast<long long>(grownKiB));
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap);
    EXPECT_LT(grownKiB, 32 * 1024);
    // Only an answer to what was asked counts: a first answer stands, anything else fails.
    if (listed) {
        EXPECT_EQ(listed->listings,
                  mode == "twice" ? QList<QStringList>{{"a.txt"}} : QList<QStringList>{QStringList()});
    }
    EXPECT_FALSE(m_work->workerProcesses().contains(hostile));

    const auto fresh = answerOf<FileWork::Listed>([&](auto done) { list(done); });
    EXPECT_EQ(fresh.listings, (QList<QStringList>{{"b.txt", "Folder", "loop", "notes.txt"}}));
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileFileWorkerTest,
                         testing::Values("unasked", "twice", "wrongKind", "tooMany", "huge", "garbage",
                                         "flood"));

} // namespace
} // namespace orvik::platform
