// A folder stack and a trash folder on a FUSE mount that stops answering on demand (every look
// at a file, getattr, and every listing, readdir): while it stalls, the GUI thread goes on
// listing, drawing the stack's tile, looking up the icons of files on it, drawing icons whose
// pictures lie on it and taking files and pictures of it, nothing piles up, and no thread of the
// dock waits on the mount: what waits is in file workers, processes that nothing waits for at the
// end.
#include "FakeAlerts.h"
#include "FakeAppCatalog.h"
#include "FakeClock.h"
#include "FakeSounds.h"
#include "Heartbeat.h"
#include "LogCapture.h"
#include "PngBytes.h"
#include "ProcFiles.h"
#include "RecordingScriptRunner.h"
#include "StallingFileSystem.h"
#include "StoreFixture.h"
#include "animation/AnimationDriver.h"
#include "dock/icons/CustomIcons.h"
#include "dock/icons/FolderIcon.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/OffscreenDock.h"
#include "dock/view/TileActions.h"
#include "platform/files/TrashEmptier.h"
#include "platform/folders/FileKinds.h"
#include "platform/linux/filework/FileMover.h"
#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "platform/linux/x11/FreedesktopDesktopPicture.h"
#include "settings/blocks/WallpaperBackground.h"
#include "settings/blocks/WallpaperPicture.h"
#include "system/FolderCache.h"
#include "widgets/TrashMonitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvik::test {
namespace {

int threadCount()
{
    return int(taskIds(QCoreApplication::applicationPid()).size());
}

QStringList names(const FolderCache::Listing& listing)
{
    QStringList result;
    for (const QUrl& url : listing)
        result << QFileInfo(url.toLocalFile()).fileName();
    return result;
}

// The threads of this process that wait in the kernel for a file system's answer.
QStringList threadsWaitingOnAFileSystem()
{
    QStringList waiting;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
        if (where.contains("request_wait_answer") || where.contains("d_alloc_parallel") ||
            where.contains("fuse_"))
            waiting << task + u' ' + QString::fromLatin1(where);
    }
    return waiting;
}

class StalledMountIntegrationTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (const QString why = StallingFileSystem::unavailable(); !why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        ASSERT_TRUE(m_dir.isValid());
        m_fileSystem = std::make_unique<StallingFileSystem>(m_dir.path() + QStringLiteral("/mount"));
        ASSERT_TRUE(m_fileSystem->mount());
        m_mount = m_fileSystem->mountPoint();
    }

    void TearDown() override
    {
        m_watchdogDone = true;
        if (m_watchdog.joinable())
            m_watchdog.join();
        m_fileSystem.reset();
        StoreFixture::TearDown();
    }

    void stall() { m_fileSystem->stall(); }
    void release() { m_fileSystem->release(); }
    // Lets the mount answer again after `ms`, from a thread of its own: a GUI thread that waits
    // on the mount then ends the test with its figures instead of hanging it.
    void releaseAfter(int ms)
    {
        m_watchdog = std::thread([this, ms] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!m_watchdogDone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release();
        });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<StallingFileSystem> m_fileSystem;
    QString m_mount;
    FakeClock m_clock;
    FakeSounds m_sounds;
    FakeAlerts m_alerts;
    RecordingScriptRunner m_scripts{false};
    platform::TrashEmptier m_emptier;
    std::thread m_watchdog;
    std::atomic<bool> m_watchdogDone = false;
};

TEST_F(StalledMountIntegrationTest, AStalledStackAndTrashNeitherFreezeTheDockNorPileUp)
{
    const QString stack = m_mount + QStringLiteral("/Stack");
    platform::FileKinds kinds;
    FolderCache cache(
        m_clock,
        [&] {
            return QList<FolderCache::Folder>{{stack, StackSort::name}};
        },
        &kinds);
    IconCache icons(IconCache::Sources{{}, {}, nullptr, &kinds});
    DockSettings settings;
    settings.folderStackPreview = true;
    // The stack's tile as the dock draws it, its fan of files included.
    const auto drawTile = [&] {
        QImage tile(96, 96, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        FolderIcon::paint(painter, QRectF(0, 0, 96, 96), stack, cache.listing(stack, StackSort::name), 96,
                          settings, icons);
    };
    // The Trash looks at the mount's trash folders because the stack is on it; a Trash of a dock
    // without it never looks there.
    const auto makeTrash = [&](QStringList used) {
        return std::make_unique<TrashMonitor>(
            m_clock, m_sounds, m_alerts, m_scripts, platform::Trash([] { return QStringList(); }), m_emptier,
            [] { return true; }, [used] { return used; }, platform::FileWork::shared());
    };
    const std::unique_ptr<TrashMonitor> elsewhere = makeTrash({homePath()});
    const std::unique_ptr<TrashMonitor> ownTrash = makeTrash({stack});
    TrashMonitor& trash = *ownTrash;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !cache.isBusy() && !trash.isChecking() && !elsewhere->isChecking(); }, 20000));
    EXPECT_EQ(trash.stallingMountsLookedAt(), QStringList{m_mount});
    EXPECT_EQ(elsewhere->stallingMountsLookedAt(), QStringList());
    ASSERT_EQ(names(cache.contents().value(FolderCache::key(stack, StackSort::name))),
              QStringList({"a.txt", "b.txt"}));
    // The worker that listed the stack told what it and its files are.
    EXPECT_EQ(kinds.kind(stack), platform::FileKinds::folder());
    EXPECT_EQ(kinds.kind(stack + QStringLiteral("/a.txt"))->mimeType, QStringLiteral("text/plain"));
    drawTile();
    EXPECT_EQ(icons.standInCount(), 0);

    // The theme's icons the loop below shows are drawn once first (a first drawing of an SVG
    // icon costs a good part of the allowed gap on a sanitized build), on files that are not on
    // the mount.
    icons.pixmap(homePath() + QStringLiteral("/unlisted.txt"), 48);
    icons.pixmap(homePath() + QStringLiteral("/Elsewhere"), 48);
    const qint64 allowedGapMs = allowedHeartbeatGapMs();
    stall();
    const QString dropped = writeFile(QStringLiteral("dropped.txt"), "x");
    const int threadsBefore = threadCount();
    cache.moveFilesIntoFolder({QUrl::fromLocalFile(dropped)}, stack);
    Heartbeat heartbeat;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 3000) {
        m_clock.advance(FolderCache::fallbackIntervalMs); // the slow polls of a user-space mount
        cache.reload(stack, StackSort::kind);
        cache.listing(stack, StackSort::dateAdded);
        trash.check();
        // Files on the mount that nothing has listed yet: their icons are guessed from their
        // names while a worker waits to look at them.
        drawTile();
        icons.pixmap(stack + QStringLiteral("/unlisted.txt"), 48);
        icons.pixmap(m_mount + QStringLiteral("/Elsewhere"), 48);
        QTest::qWait(20);
    }
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
    RecordProperty("longestGapMs", int(heartbeat.longestGapMs()));
    // One listing of the folder, one look at the Trash, one drop and one look at the unlisted
    // files wait on the mount, all in the mount's file worker.
    EXPECT_LE(threadCount() - threadsBefore, 4);
    EXPECT_EQ(threadsWaitingOnAFileSystem(), QStringList());
    const auto* work = dynamic_cast<platform::MountFileWork*>(&platform::FileWork::shared());
    ASSERT_NE(work, nullptr);
    EXPECT_GE(work->workerProcesses().size(), 1);
    EXPECT_LE(work->workerProcesses().size(), platform::MountFileWork::workersPerMount);
    EXPECT_TRUE(kinds.isAsking());
    EXPECT_TRUE(cache.isBusy());
    EXPECT_TRUE(trash.isChecking());

    release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !cache.isBusy() && !trash.isChecking() && !kinds.isAsking(); }, 30000));
    EXPECT_FALSE(kinds.kind(stack + QStringLiteral("/unlisted.txt"))->exists);
    for (const StackSort sort : {StackSort::kind, StackSort::dateAdded})
        EXPECT_EQ(names(cache.contents().value(FolderCache::key(stack, sort))).size(), 2)
            << rawValue(sort).toStdString();
    // The mount takes no files: the dropped one stays where it was.
    EXPECT_TRUE(QFileInfo::exists(dropped));
}

// Files of the mount dropped on the dock's plate and on a stack's tile while it stalls: the
// drop is taken at once, the GUI thread goes on while a file worker is asked what they are, and
// what is not told within its time lands as it is spelled (a folder of the mount that nobody
// could look at is no stack). Once the mount answers, a drop of its folder lands as a stack.
TEST_F(StalledMountIntegrationTest, FilesDroppedFromTheStalledMountLeaveTheDockAnswering)
{
    const QString local = homePath() + QStringLiteral("/Local");
    QDir().mkpath(local);
    store().setItems({DockItem::make(DockItem::Kind::folder(local, StackSort::name)),
                      DockItem::make(DockItem::Kind::trash())});
    const QList<DockItem> before = store().items();
    FolderCache cache(m_clock, [&] { return QList<FolderCache::Folder>{{local, StackSort::name}}; });
    DockPointer pointer;
    AnimationDriver driver{m_clock};
    OffscreenDock dock(store(), m_clock, pointer, driver, false);
    TileActions actions;
    actions.moveFilesIntoFolder = [&](const QList<QUrl>& urls, const QString& folder) {
        cache.moveFilesIntoFolder(urls, folder);
    };
    DockEntryController controller(*dock.view, *dock.tiles, store(), dock.launching, actions);
    dock.view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isBusy(); }, 20000));
    const QPointF onPlate(dock.view->presentedPlate().right() - 3, dock.view->presentedPlate().center().y());
    const QPointF onStack = dock.view->presentedFrame(dock.view->shownEntries().first().id)->center();
    ASSERT_EQ(dock.view->tileIndexAt(onPlate), -1);
    const auto drop = [&](const QPointF& point, const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dock.view.get(), &enter);
        QDropEvent event(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dock.view.get(), &event);
        return event.isAccepted();
    };
    const QString folder = m_mount + QStringLiteral("/Stack");

    const qint64 allowedGapMs = allowedHeartbeatGapMs();
    stall();
    releaseAfter(15000);
    Heartbeat heartbeat;
    QElapsedTimer dropping;
    dropping.start();
    EXPECT_TRUE(drop(onPlate, {folder, folder + QStringLiteral("/a.txt")}));
    EXPECT_TRUE(drop(onStack, {folder + QStringLiteral("/b.txt")}));
    const qint64 droppedMs = dropping.elapsed();
    RecordProperty("dropMs", int(droppedMs));
    QTest::qWait(3000);
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
    RecordProperty("longestGapMs", int(heartbeat.longestGapMs()));
    EXPECT_EQ(threadsWaitingOnAFileSystem(), QStringList());
    EXPECT_EQ(store().items(), before);
    // The move into the stack waits in the mount's file worker.
    EXPECT_TRUE(cache.isMoving());

    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isMoving(); }, 30000));
    EXPECT_TRUE(drop(onPlate, {folder}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().items().size() == before.size() + 1; }, 10000));
    const QList<DockItem>& items = store().items();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const DockItem& item) {
        return item.kind.asFolder() && item.kind.asFolder()->path == folder;
    }));
}

// A launcher of the stalled mount tapped, and a file of it opened: neither waits in the dock, and
// each is given up once its time is out, said so, never started once the mount answers again.
TEST_F(StalledMountIntegrationTest, AStartFromTheStalledMountIsGivenUpInTime)
{
    platform::GioAppCatalog catalog;
    platform::GioAppOpener opener(catalog);
    const qint64 allowedGapMs = allowedHeartbeatGapMs();
    stall();
    LogCapture log;
    Heartbeat heartbeat;
    QElapsedTimer waiting;
    waiting.start();
    std::optional<platform::LaunchOutcome> outcome;
    opener.openApp(m_mount + QStringLiteral("/Apps/app.desktop"), {},
                   [&](platform::LaunchOutcome answer) { outcome = answer; });
    opener.openUrl(QUrl::fromLocalFile(m_mount + QStringLiteral("/Stack/a.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    RecordProperty("givenUpMs", int(waiting.elapsed()));
    EXPECT_FALSE(outcome->started);
    EXPECT_FALSE(outcome->refused());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log.warningsContaining(QStringLiteral("gave no answer")).size() == 2; }, 5000))
        << log.warnings().join(u'\n').toStdString();
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
    EXPECT_EQ(threadsWaitingOnAFileSystem(), QStringList());

    // Once the mount answers again, what was given up stays so.
    release();
    QTest::qWait(1500);
    EXPECT_FALSE(outcome->started);
}

// Icons whose pictures lie on the stalled mount (an icon pack's folder, a launcher's Icon= given
// as a path, a custom icon kept there) and a picture of it chosen as a custom icon: the GUI thread
// goes on drawing the icons that stand in, no thread of the dock waits on the mount, and the
// chosen picture, not read in its time, is refused with the beep of a failed copy. The settings
// window's backdrop, whose desktop picture GNOME's setting names there, draws its gradient at once.
// Once the mount answers, its pictures are drawn, and the picture chosen again is copied and drawn.
TEST_F(StalledMountIntegrationTest, PicturesOfTheStalledMountLeaveTheDockAnswering)
{
    const QString picture = m_mount + QStringLiteral("/Pictures/icon.png");
    FakeAppCatalog catalog;
    platform::AppEntry& withIconPath =
        catalog.add(QStringLiteral("far-icon.desktop"), QStringLiteral("Far Icon"));
    withIconPath.iconName = picture;
    const QString launcher = withIconPath.path;
    // The pack's picture is named after this one's desktop id.
    const QString packed = catalog.add(QStringLiteral("icon.desktop"), QStringLiteral("Packed")).path;
    const QString kept = catalog.add(QStringLiteral("kept.desktop"), QStringLiteral("Kept")).path;
    // A custom icon of the home comes before the pack's files, which wait on the mount.
    const QString local = catalog.add(QStringLiteral("local.desktop"), QStringLiteral("Local")).path;
    const QString chosen = catalog.add(QStringLiteral("chosen.desktop"), QStringLiteral("Chosen")).path;
    std::optional<QString> pack = m_mount + QStringLiteral("/Pictures");
    IconCache icons(
        IconCache::Sources{[&] { return store().customIcons(); }, [&] { return pack; }, &catalog});
    store().setIconCachesInvalidator([&] { icons.clear(); });
    store().setCustomIcons(
        {{kept, picture}, {local, writeFile(QStringLiteral("green.png"), pngOf(Qt::green, 16))}});
    const auto middleOf = [&](const QString& path) {
        return icons.pixmap(path, 48).toImage().pixelColor(24, 24);
    };
    const auto isRed = [&](const QString& path) {
        const QColor middle = middleOf(path);
        return middle.red() > 200 && middle.green() < 60 && middle.blue() < 60;
    };
    const QStringList apps{launcher, packed, kept, chosen};
    // The generic icon that stands in is drawn once first, while the mount answers (a first
    // drawing of an SVG icon costs a good part of the allowed gap on a sanitized build).
    icons.pixmap(catalog.add(QStringLiteral("plain.desktop"), QStringLiteral("Plain")).path, 48);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icons.isLoading(); }, 10000));

    platform::FreedesktopDesktopPicture desktop([&] { return std::optional<QString>(picture); });
    platform::DesktopPicture::setShared(&desktop);
    WallpaperPicture::shared().resetForTesting();
    const auto forgetDesktop = qScopeGuard([] {
        platform::DesktopPicture::setShared(nullptr);
        WallpaperPicture::shared().resetForTesting();
    });
    WallpaperBackground backdrop;
    backdrop.resize(320, 200);

    const qint64 allowedGapMs = allowedHeartbeatGapMs();
    stall();
    releaseAfter(15000);
    const int beepsBefore = beeps;
    Heartbeat heartbeat;
    QElapsedTimer running;
    running.start();
    const QImage waiting = backdrop.grab().toImage();
    RecordProperty("backdropMs", int(running.elapsed()));
    EXPECT_EQ(waiting.pixelColor(0, 0), QColor(94, 92, 230)); // the gradient's indigo
    CustomIcons::take(store(), chosen, QUrl::fromLocalFile(picture));
    QElapsedTimer drawing;
    drawing.start();
    while (drawing.elapsed() < 3000) {
        for (const QString& app : apps)
            icons.pixmap(app, 48);
        icons.pixmap(local, 48);
        QTest::qWait(20);
    }
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
    RecordProperty("longestGapMs", int(heartbeat.longestGapMs()));
    EXPECT_EQ(threadsWaitingOnAFileSystem(), QStringList());
    EXPECT_TRUE(icons.isLoading());
    for (const QString& app : apps)
        EXPECT_FALSE(isRed(app)) << app.toStdString();
    EXPECT_EQ(middleOf(local), QColor(Qt::green));
    EXPECT_TRUE(QTest::qWaitFor([&] { return beeps > beepsBefore; }, DockStore::customIconReadMs + 2000));
    RecordProperty("refusedMs", int(running.elapsed()));
    EXPECT_FALSE(store().customIcons().contains(chosen));

    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icons.isLoading(); }, 30000));
    for (const QString& app : {launcher, packed, kept})
        EXPECT_TRUE(isRed(app)) << app.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WallpaperPicture::shared().picture().has_value(); }, 10000));
    EXPECT_EQ(backdrop.grab().toImage().pixelColor(160, 100), QColor(Qt::red));
    CustomIcons::take(store(), chosen, QUrl::fromLocalFile(picture));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().customIcons().contains(chosen); }, 10000));
    EXPECT_TRUE(store().customIcons().value(chosen).startsWith(dataHome() + QStringLiteral("/Orvik/Icons/")));
    icons.pixmap(chosen, 48);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icons.isLoading(); }, 10000));
    EXPECT_TRUE(isRed(chosen));
    EXPECT_EQ(beeps, beepsBefore + 1);
    store().setIconCachesInvalidator({});
}

// Two memory file systems of its own, so that a drop onto a folder crosses from one to the other.
class CrossDeviceDropIntegrationTest : public TempHomeTest {
protected:
    static constexpr qint64 fileSize = qint64(1) << 30;

    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting file systems needs root";
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"from", "to"}) {
            const QString point = m_dir.path() + u'/' + QLatin1String(name);
            QDir().mkpath(point);
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=1100m"), QStringLiteral("tmpfs"), point}) != 0)
                GTEST_SKIP() << "tmpfs could not be mounted";
            m_mounts.append(point);
        }
    }
    void TearDown() override
    {
        for (const QString& point : std::as_const(m_mounts))
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), point});
        TempHomeTest::TearDown();
    }

    // A sparse file of 1 GB with a mark at each end.
    QString makeLargeFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("HEAD");
        file.resize(fileSize);
        file.seek(fileSize - 4);
        file.write("TAIL");
        return path;
    }
    static bool isWholeLargeFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() != fileSize || file.read(4) != "HEAD")
            return false;
        file.seek(fileSize - 4);
        return file.read(4) == "TAIL";
    }
    static QStringList visibleNames(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    QStringList m_mounts;
};

TEST_F(CrossDeviceDropIntegrationTest, AGigabyteCrossesWholeWithoutFreezingAndAKilledCopyLeavesTheSource)
{
    const QString from = m_mounts.value(0);
    const QString to = m_mounts.value(1);

    // Killed half-way: the source stays, the folder shows nothing.
    const QString source = makeLargeFile(from + QStringLiteral("/big.bin"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::FileMover::moveIntoFolder(source, to);
        ::_exit(0);
    }
    const auto copiedBytes = [&] {
        qint64 bytes = 0;
        for (const QFileInfo& entry :
             QDir(to).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            bytes += entry.size();
        return bytes;
    };
    const bool halfWay = QTest::qWaitFor([&] { return copiedBytes() > fileSize / 8; }, 60000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(halfWay);
    EXPECT_TRUE(isWholeLargeFile(source));
    EXPECT_TRUE(visibleNames(to).isEmpty()) << qPrintable(visibleNames(to).join(u','));
    for (const QFileInfo& partial : QDir(to).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(partial.filePath());

    // Dropped on a folder stack: the GUI thread goes on while the copy runs, and the stack shows
    // the file once it is whole.
    FakeClock clock;
    FolderCache cache(clock, [&] { return QList<FolderCache::Folder>{{to, StackSort::name}}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isBusy(); }, 20000));
    const qint64 allowedGapMs = allowedHeartbeatGapMs();
    Heartbeat heartbeat;
    cache.moveFilesIntoFolder({QUrl::fromLocalFile(source)}, to);
    bool partShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The listings of the changes the copy makes go on meanwhile.
            const bool copying = cache.isMoving();
            clock.advance(platform::FolderChanges::settleMs);
            partShown = partShown ||
                        (copying && !cache.contents().value(FolderCache::key(to, StackSort::name)).isEmpty());
            return !copying;
        },
        120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isBusy(); }, 20000));
    EXPECT_LE(heartbeat.longestGapMs(), allowedGapMs);
    EXPECT_FALSE(partShown);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(isWholeLargeFile(to + QStringLiteral("/big.bin")));
    EXPECT_EQ(names(cache.contents().value(FolderCache::key(to, StackSort::name))), QStringList{"big.bin"});
}

} // namespace
} // namespace orvik::test
