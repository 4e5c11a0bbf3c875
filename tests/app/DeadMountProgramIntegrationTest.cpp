// The real program beside a mount that has stopped answering (a FUSE file system that hangs, as
// a network share or a file-system daemon may): whether the mount is elsewhere on the machine,
// holds a folder stack, a pinned launcher, a file on the shelf, the pictures of icons, a data
// folder, an icon theme, a launcher's program, or is reached through links and folders whose
// names are no UTF-8, the dock comes on screen, its GUI thread goes on, a tap on the tile changes
// nothing of that, no thread of it waits on the mount, and a termination signal ends the process
// for good: its parent can reap it at once.
#include "model/DockItem.h"
#include "widgets/ShelfStore.h"

#include "GuiPing.h"
#include "ProcFiles.h"
#include "StallingFileSystem.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace orvik::test {
namespace {

const QString orvikBinary = QStringLiteral(ORVIK_BINARY);

QByteArray xdotool(const QStringList& arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    run.waitForFinished(3000);
    return run.readAllStandardOutput();
}

// The windows process `pid` has on screen (mapped and viewable).
QList<QByteArray> windowsShown(qint64 pid)
{
    QList<QByteArray> windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)})
                                    .split('\n');
    windows.removeAll(QByteArray());
    return windows;
}

bool showsAWindow(qint64 pid)
{
    return !windowsShown(pid).isEmpty();
}

// Where `window` lies on the screen.
QRect geometryOf(const QByteArray& window)
{
    QRect rect;
    const QByteArray shell = xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)});
    for (const QByteArray& line : shell.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

// The processes whose parent is `pid` and whose name starts with `name`.
int childrenNamed(qint64 pid, const QByteArray& name)
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 process = entry.toLongLong(&isProcess);
        const QList<QByteArray> fields = isProcess ? statFields(process) : QList<QByteArray>();
        if (fields.size() > 3 && fields[3].toLongLong() == pid && fields[1].startsWith(name))
            ++count;
    }
    return count;
}

// The threads of `pid` that wait in the kernel for a FUSE file system's answer.
QStringList threadsWaitingOnFuse(qint64 pid)
{
    QStringList waiting;
    for (const qint64 task : taskIds(pid)) {
        QFile wchan(QStringLiteral("/proc/%1/task/%2/wchan").arg(pid).arg(task));
        const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
        if (where.contains("request_wait_answer") || where.contains("fuse_"))
            waiting << QString::number(task) + u' ' + QString::fromLatin1(where);
    }
    return waiting;
}

class DeadMountProgramIntegrationTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (const QString why = StallingFileSystem::unavailable(); !why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        ASSERT_TRUE(m_mountFolder.isValid());
        m_mount = std::make_unique<StallingFileSystem>(m_mountFolder.path() + QStringLiteral("/share"));
        ASSERT_TRUE(m_mount->mount());
    }

    void TearDown() override
    {
        // A dock held by the mount ends once it answers again.
        if (m_mount)
            m_mount->release();
        if (m_orvik.state() != QProcess::NotRunning) {
            m_orvik.kill();
            m_orvik.waitForFinished(20000);
        }
        m_mount.reset();
        StoreFixture::TearDown();
    }

    QString onMount(const QString& relative) const { return m_mount->mountPoint() + u'/' + relative; }

    // The dock's items and shelf as the user left them, written out while the mount answers.
    void seed(const QList<DockItem>& items, const QStringList& shelf = {})
    {
        store().setItems(items);
        defaults().set(ShelfStore::defaultsKey, QVariant(shelf));
        defaults().flush();
    }

    // Starts the dock with the mount stalled, in `environment` (by default the test's own); how
    // long it took to come on screen, or -1.
    qint64 startWithTheMountStalled(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_mount->stall();
        QElapsedTimer clock;
        clock.start();
        m_orvik.setProcessEnvironment(environment);
        m_orvik.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_orvik.start(orvikBinary, {});
        if (!m_orvik.waitForStarted(5000))
            return -1;
        if (!QTest::qWaitFor([this] { return showsAWindow(m_orvik.processId()); }, 30000))
            return -1;
        return clock.elapsed();
    }

    // Clicks the dock's only tile; where it is, or an empty point when the dock shows no window.
    QRect tapTheOnlyTile()
    {
        const QList<QByteArray> shown = windowsShown(m_orvik.processId());
        if (shown.size() != 1)
            return {};
        const QRect dock = geometryOf(shown.front());
        const QPoint tile(dock.center().x(), dock.bottom() - 40);
        xdotool({QStringLiteral("mousemove"), QString::number(tile.x()), QString::number(tile.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        return dock;
    }

    // The longest the GUI thread spent waiting in the kernel, uninterruptibly, during `ms`.
    qint64 longestKernelWaitMs(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer waiting;
        qint64 longest = 0;
        while (clock.elapsed() < ms) {
            if (threadState(m_orvik.processId()) == 'D') {
                if (!waiting.isValid())
                    waiting.start();
                longest = std::max(longest, waiting.elapsed());
            } else {
                waiting.invalidate();
            }
            QTest::qWait(20);
        }
        return longest;
    }

    // Sends SIGTERM; how long until the process had ended and was reaped, or -1 when it was not
    // within 15 s.
    qint64 terminate()
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(m_orvik.processId()), SIGTERM);
        if (!m_orvik.waitForFinished(15000))
            return -1;
        const qint64 took = clock.elapsed();
        // Through its event loop, as any termination signal ends it.
        EXPECT_EQ(m_orvik.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_orvik.exitCode(), 0);
        return took;
    }

    QTemporaryDir m_mountFolder;
    std::unique_ptr<StallingFileSystem> m_mount;
    QProcess m_orvik;
};

TEST_F(DeadMountProgramIntegrationTest, ADeadMountElsewhereOrUnderAStackEndsNoDock)
{
    const QString applications = dataHome() + QStringLiteral("/applications");
    const QString linkedLauncher = applications + QStringLiteral("/orvik-test-linked.desktop");
    const QString farExec = applications + QStringLiteral("/orvik-test-far-exec.desktop");
    const QString farTry = applications + QStringLiteral("/orvik-test-far-try.desktop");
    // The same mount again, at a point inside a folder whose name is no UTF-8, reached through a
    // link of the home.
    const QByteArray oddFolder = QFile::encodeName(m_mountFolder.path()) + "/odd\xff";
    const QByteArray oddPoint = oddFolder + "/share";
    const QString throughOdd = homePath() + QStringLiteral("/Through");
    const QList<DockItem> trashOnly{DockItem::make(DockItem::Kind::trash())};
    // Makes what a case needs beside the items, while the mount answers; `environment` is the
    // dock's.
    using Arrange = std::function<void(QProcessEnvironment & environment)>;
    const struct {
        const char* name;
        QList<DockItem> items;
        // Whether the mount is looked at, which only a file worker may do.
        bool lookedAt;
        // Whether the only tile is tapped.
        bool tapped = false;
        Arrange arrange = {};
    } cases[] = {
        // The Trash looks at the trash folders of other mounts, but not of this one.
        {"elsewhere", trashOnly, false},
        // The stack's folder and the mount's trash folders are looked at.
        {"under a stack",
         {DockItem::make(DockItem::Kind::folder(onMount(QStringLiteral("Stack")), StackSort::name)),
          DockItem::make(DockItem::Kind::trash())},
         true},
        // The launcher is read for its name and icon, and again when its tile is tapped.
        {"a pinned launcher, tapped",
         {DockItem::make(DockItem::Kind::app(onMount(QStringLiteral("Apps/app.desktop"))))},
         true,
         true},
        // Its applications and icons are left out; nobody looks at it.
        {"a data folder of XDG_DATA_DIRS", trashOnly, false, false,
         [&](QProcessEnvironment& environment) {
             environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                                m_mount->mountPoint() + QStringLiteral(":/usr/local/share:/usr/share"));
         }},
        // The theme is left out.
        {"hicolor linked into it", trashOnly, false, false,
         [&](QProcessEnvironment&) {
             QDir().mkpath(dataHome() + QStringLiteral("/icons"));
             ASSERT_TRUE(QFile::link(onMount(QStringLiteral("Pictures")),
                                     dataHome() + QStringLiteral("/icons/hicolor")));
         }},
        // It is read by a file worker, before the dock can tell what it is.
        {"a launcher linked into it, pinned and tapped",
         {DockItem::make(DockItem::Kind::app(linkedLauncher))},
         true,
         true,
         [&](QProcessEnvironment&) {
             QDir().mkpath(applications);
             ASSERT_TRUE(QFile::link(onMount(QStringLiteral("Apps/app.desktop")), linkedLauncher));
         }},
        // GIO would look for the programs: such launchers are none.
        {"TryExec= and Exec= on it, one pinned and tapped",
         {DockItem::make(DockItem::Kind::app(farExec))},
         false,
         true,
         [&](QProcessEnvironment&) {
             const QByteArray tool = onMount(QStringLiteral("Apps/tool")).toUtf8();
             writeFile(QStringLiteral(".local/share/applications/orvik-test-far-exec.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Far Exec\nExec=" + tool + " %U\n");
             writeFile(QStringLiteral(".local/share/applications/orvik-test-far-try.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Far Try\nTryExec=" + tool + "\nExec=true\n");
         }},
        // The stack is listed by a file worker.
        {"a stack through a folder whose name is no UTF-8",
         {DockItem::make(DockItem::Kind::folder(throughOdd, StackSort::name))},
         true,
         false,
         [&](QProcessEnvironment&) {
             ASSERT_EQ(::mkdir(oddFolder.constData(), 0700), 0);
             ASSERT_EQ(::mkdir(oddPoint.constData(), 0700), 0);
             ASSERT_EQ(::mount(QFile::encodeName(m_mount->mountPoint()).constData(), oddPoint.constData(),
                               nullptr, MS_BIND, nullptr),
                       0);
             ASSERT_EQ(
                 ::symlink((oddPoint + "/Stack").constData(), QFile::encodeName(throughOdd).constData()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_mount->release();
        seed(c.items);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (c.arrange)
            c.arrange(environment);
        if (HasFatalFailure())
            return;
        const qint64 mapped = startWithTheMountStalled(environment);
        RecordProperty(std::string("mappedMs ") + c.name, int(mapped));
        ASSERT_GE(mapped, 0) << "the dock never came on screen";
        // Time for the first looks at the stack and the Trash, which wait on the mount.
        EXPECT_LT(longestKernelWaitMs(2000), 1000);
        if (c.tapped) {
            EXPECT_FALSE(tapTheOnlyTile().isEmpty());
            EXPECT_LT(longestKernelWaitMs(2000), 1000);
        }
        const QStringList waiting = threadsWaitingOnFuse(m_orvik.processId());
        EXPECT_TRUE(waiting.isEmpty()) << qPrintable(waiting.join(QStringLiteral(", ")));
        EXPECT_EQ(childrenNamed(m_orvik.processId(), "orvik-file-work") > 0, c.lookedAt);
        const qint64 ended = terminate();
        RecordProperty(std::string("terminationMs ") + c.name, int(ended));
        EXPECT_GE(ended, 0) << "the dock is still there 15 s after SIGTERM";
        EXPECT_LT(ended, 5000);
        // A dock the mount held ends once it answers.
        m_mount->release();
        m_orvik.waitForFinished(20000);
        ::umount2(oddPoint.constData(), MNT_DETACH);
        QFile::remove(throughOdd);
        QFile::remove(dataHome() + QStringLiteral("/icons/hicolor"));
        for (const QString& made : {linkedLauncher, farExec, farTry})
            QFile::remove(made);
    }
}

TEST_F(DeadMountProgramIntegrationTest, AShelfFileOnADeadMountNeitherHoldsTheDockBackNorItsEnd)
{
    seed({DockItem::make(DockItem::Kind::widget(WidgetKind::shelf))},
         {onMount(QStringLiteral("Stack/a.txt")), homePath()});
    const qint64 mapped = startWithTheMountStalled();
    RecordProperty("mappedMs", int(mapped));
    ASSERT_GE(mapped, 0) << "the dock never came on screen";
    EXPECT_LT(longestKernelWaitMs(2000), 1000);

    // A click on the shelf, the dock's only tile, opens the shelf's panel, which prunes the
    // shelf's files that are gone.
    ASSERT_FALSE(tapTheOnlyTile().isEmpty());
    QElapsedTimer opening;
    opening.start();
    // The panel is 420 pt wide, wider than the dock of one tile or its hover label.
    const auto panelShown = [&] {
        const QList<QByteArray> windows = windowsShown(m_orvik.processId());
        return std::any_of(windows.begin(), windows.end(),
                           [](const QByteArray& window) { return geometryOf(window).width() >= 420; });
    };
    EXPECT_TRUE(QTest::qWaitFor(panelShown, 10000)) << "the shelf's panel never opened";
    RecordProperty("shelfOpenedMs", int(opening.elapsed()));
    EXPECT_LT(longestKernelWaitMs(2000), 1000);
    const qint64 ended = terminate();
    RecordProperty("terminationMs", int(ended));
    EXPECT_GE(ended, 0) << "the dock is still there 15 s after SIGTERM";
    EXPECT_LT(ended, 5000);
}

// Icons whose pictures lie on the dead mount: the icon pack's folder, a launcher's Icon= given as
// a path, and a custom icon kept there. The dock comes on screen with icons that stand in, answers
// the window manager's pings, asks a file worker for the pictures and ends at once on SIGTERM.
TEST_F(DeadMountProgramIntegrationTest, PicturesOnADeadMountNeitherHoldTheDockBackNorItsEnd)
{
    const QString picture = onMount(QStringLiteral("Pictures/icon.png"));
    const auto launcher = [&](const QString& name, const QString& icon) {
        return writeFile(QStringLiteral(".local/share/applications/") + name + QStringLiteral(".desktop"),
                         "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                             "\nExec=true\nIcon=" + icon.toUtf8() + "\n");
    };
    const QString farIcon = launcher(QStringLiteral("orvik-test-far-icon"), picture);
    const QString kept = launcher(QStringLiteral("orvik-test-kept"), QStringLiteral("folder"));
    store().setIconPackPath(onMount(QStringLiteral("Pictures")));
    store().setCustomIcons({{kept, picture}});
    seed({DockItem::make(DockItem::Kind::app(farIcon)), DockItem::make(DockItem::Kind::app(kept))});
    const qint64 mapped = startWithTheMountStalled();
    RecordProperty("mappedMs", int(mapped));
    ASSERT_GE(mapped, 0) << "the dock never came on screen";
    const QList<QByteArray> shown = windowsShown(m_orvik.processId());
    ASSERT_FALSE(shown.isEmpty());
    GuiPing ping;
    ASSERT_TRUE(ping.isConnected());
    const qint64 longestPingMs = ping.longestWaitMs(shown.front().toUInt(), 3000);
    RecordProperty("longestPingMs", int(longestPingMs));
    EXPECT_GE(longestPingMs, 0);
    EXPECT_LE(longestPingMs, 1000);
    EXPECT_LT(longestKernelWaitMs(500), 500);
    EXPECT_GT(childrenNamed(m_orvik.processId(), "orvik-file-work"), 0);
    const qint64 ended = terminate();
    RecordProperty("terminationMs", int(ended));
    EXPECT_GE(ended, 0) << "the dock is still there 15 s after SIGTERM";
    EXPECT_LT(ended, 5000);
}

} // namespace
} // namespace orvik::test
