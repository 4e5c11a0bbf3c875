#include "system/FolderCache.h"
#include "platform/folders/FileKinds.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

namespace orvik {
namespace {

// A temporary folder to list, and a cache whose folders the test decides.
class FolderCacheTest : public ::testing::Test {
protected:
    QString folder() const { return m_root.path(); }

    void touch(const QString& name, const QByteArray& contents = {}) const {
        const QString file = folder() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    static QStringList names(const FolderCache::Listing& listing) {
        QStringList result;
        for (const QUrl& url : listing)
            result << QFileInfo(url.toLocalFile()).fileName();
        return result;
    }

    std::unique_ptr<FolderCache> makeCache() {
        return std::make_unique<FolderCache>(m_clock, [this] {
            ++m_folderReads;
            return m_folders;
        });
    }

    // Listings and drops are carried out on workers and kept through the event loop.
    static void settle(const FolderCache& cache) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isBusy(); }, 20000));
        QCoreApplication::processEvents();
    }
    // Lets the kernel's reports arrive and their bursts settle, until `seen` holds, without the
    // clock ever reaching the slow poll: what is seen was seen through a report.
    bool seenThroughReports(FolderCache& cache, const std::function<bool()>& seen) {
        const qint64 start = m_clock.monotonicMs();
        const bool found = QTest::qWaitFor(
            [&] {
                if (cache.isSettling())
                    m_clock.advance(platform::FolderChanges::settleMs);
                return !cache.isBusy() && seen();
            },
            10000);
        EXPECT_LT(m_clock.monotonicMs() - start, FolderCache::fallbackIntervalMs);
        return found;
    }

    QTemporaryDir m_root;
    test::FakeClock m_clock;
    QList<FolderCache::Folder> m_folders;
    int m_folderReads = 0;
};

TEST_F(FolderCacheTest, ListsAtMost80VisibleEntriesInEverySort) {
    for (int i = 0; i < 100; ++i)
        touch(QStringLiteral("file %1.txt").arg(i));
    touch(QStringLiteral(".dotfile"));
    touch(QStringLiteral(".config/inside"));
    touch(QStringLiteral("secret.txt"));
    touch(QStringLiteral("Also Hidden"));
    touch(QStringLiteral(".hidden"), "secret.txt\r\nAlso Hidden\n\nnot-there\n");

    for (const StackSort sort : allCases<StackSort>()) {
        const QStringList listed = names(FolderCache::listFolder(folder(), sort, FolderCache::listingLimit));
        EXPECT_EQ(listed.size(), 80) << rawValue(sort).toStdString();
        for (const QString& name : listed) {
            EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
            EXPECT_NE(name, QStringLiteral("secret.txt"));
            EXPECT_NE(name, QStringLiteral("Also Hidden"));
        }
    }
    const QStringList byName = names(FolderCache::listFolder(folder(), StackSort::name, 80));
    EXPECT_EQ(byName.first(), QStringLiteral("file 0.txt"));
    EXPECT_EQ(byName[2], QStringLiteral("file 2.txt"));
    EXPECT_EQ(byName.last(), QStringLiteral("file 79.txt"));
}

// Anyone who can write to a folder of the dock (a shared folder, an unpacked archive) can put
// a named pipe there; opening one for reading waits for a writer, which would freeze the dock.
TEST_F(FolderCacheTest, ANamedPipeCalledHiddenNeitherBlocksNorHidesAnything) {
    touch(QStringLiteral("shown.txt"));
    const QByteArray pipe = QFile::encodeName(folder() + QStringLiteral("/.hidden"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    auto listing = std::async(std::launch::async, [this] {
        return names(FolderCache::listFolder(folder(), StackSort::name, FolderCache::listingLimit));
    });
    // Only a fault waits here; free the reader so the test can end.
    if (listing.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(pipe.constData(), O_WRONLY));
        FAIL() << "listing the folder waited on the pipe";
    }
    EXPECT_EQ(listing.get(), QStringList{QStringLiteral("shown.txt")});
}

TEST_F(FolderCacheTest, AFolderThatCannotBeListedGivesAnEmptyListing) {
    touch(QStringLiteral("plain.txt"));
    EXPECT_TRUE(FolderCache::listFolder(folder() + "/missing", StackSort::name, 80).isEmpty());
    EXPECT_TRUE(FolderCache::listFolder(folder() + "/plain.txt", StackSort::name, 80).isEmpty());

    m_folders = {{folder() + "/missing", StackSort::name}};
    const auto cache = makeCache();
    settle(*cache);
    ASSERT_TRUE(cache->contents().contains(folder() + "/missing|name"));
    EXPECT_TRUE(cache->contents().value(folder() + "/missing|name").isEmpty());
}

TEST_F(FolderCacheTest, DateAddedIsWhenAnEntryArrivedNotWhenItWasLastWritten) {
    touch(QStringLiteral("already-here.txt"));
    touch(QStringLiteral("../arriving.txt"));
    // The file arriving later was written long ago.
    const QByteArray arriving = QFile::encodeName(folder() + "/../arriving.txt");
    const timespec longAgo[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, arriving.constData(), longAgo, 0), 0);
    // File times come from the kernel's coarse clock; let it move on past the first file's
    // change time, so the arrival is later by the file system's own measure.
    struct stat first {};
    ASSERT_EQ(::stat(QFile::encodeName(folder() + "/already-here.txt").constData(), &first), 0);
    for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                         (now.tv_sec < first.st_ctim.tv_sec ||
                          (now.tv_sec == first.st_ctim.tv_sec && now.tv_nsec <= first.st_ctim.tv_nsec));) {
    }
    ASSERT_EQ(::rename(arriving.constData(), QFile::encodeName(folder() + "/arriving.txt").constData()), 0);

    EXPECT_EQ(names(FolderCache::listFolder(folder(), StackSort::dateAdded, 80)),
              QStringList({"arriving.txt", "already-here.txt"}));
}

TEST_F(FolderCacheTest, KeepsOneListingPerFolderAndSortAndRefreshesAtCreation) {
    touch(QStringLiteral("b.txt"));
    touch(QStringLiteral("a.md"));
    EXPECT_EQ(FolderCache::key(QStringLiteral("/x/Docs"), StackSort::dateAdded),
              QStringLiteral("/x/Docs|dateAdded"));

    m_folders = {{folder(), StackSort::name}, {folder(), StackSort::kind}};
    const auto cache = makeCache();
    settle(*cache);
    EXPECT_EQ(cache->contents().size(), 2);
    EXPECT_EQ(names(cache->contents().value(folder() + "|name")), QStringList({"a.md", "b.txt"}));
    EXPECT_EQ(names(cache->contents().value(folder() + "|kind")), QStringList({"a.md", "b.txt"}));
    EXPECT_EQ(names(cache->listing(folder(), StackSort::name)), QStringList({"a.md", "b.txt"}));
}

TEST_F(FolderCacheTest, ReportedChangesAreListedAndOnlyRealOnesPublished) {
    touch(QStringLiteral("one.txt"));
    m_folders = {{folder(), StackSort::name}, {folder(), StackSort::dateAdded}};
    const auto cache = makeCache();
    settle(*cache);
    QSignalSpy changes(cache.get(), &FolderCache::contentsChanged);
    EXPECT_EQ(cache->watchedFolders(), QStringList{folder()});
    EXPECT_EQ(m_clock.activeTimers(), 0) << "an idle folder wakes nothing";
    m_clock.advance(FolderCache::fallbackIntervalMs * 3);
    settle(*cache);
    EXPECT_EQ(m_folderReads, 1);

    touch(QStringLiteral("two.txt"));
    EXPECT_TRUE(seenThroughReports(*cache, [&] { return changes.count() == 2; }));
    EXPECT_EQ(names(cache->contents().value(folder() + "|name")), QStringList({"one.txt", "two.txt"}));
    EXPECT_EQ(names(cache->contents().value(folder() + "|dateAdded")).size(), 2);

    // A hidden file written: listed again, but the same listing tells nobody.
    const qint64 before = m_clock.monotonicMs();
    touch(QStringLiteral(".part"), "more");
    EXPECT_TRUE(
        seenThroughReports(*cache, [&] { return m_clock.monotonicMs() > before && !cache->isSettling(); }));
    settle(*cache);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(m_clock.activeTimers(), 0);

    // A folder that left the dock keeps its listing; its changes are no longer read, and with
    // no folder left nothing is watched.
    m_folders.clear();
    cache->refreshAll();
    EXPECT_TRUE(cache->watchedFolders().isEmpty());
    touch(QStringLiteral("three.txt"));
    QTest::qWait(50);
    EXPECT_FALSE(cache->isSettling());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(cache->contents().value(folder() + "|name").size(), 2);
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

// A stack switched to another sort shows the folder in it before the cache reads the dock's items
// again; a change reported meanwhile reaches that listing too, one listing serving both sorts.
TEST_F(FolderCacheTest, AChangeReachesEverySortTheFolderIsShownIn) {
    touch(QStringLiteral("one.txt"));
    m_folders = {{folder(), StackSort::name}};
    const auto cache = makeCache();
    settle(*cache);
    cache->listing(folder(), StackSort::kind);
    settle(*cache);
    ASSERT_EQ(names(cache->contents().value(folder() + "|kind")), QStringList({"one.txt"}));
    const int before = cache->listingCount();

    touch(QStringLiteral("two.txt"));
    EXPECT_TRUE(seenThroughReports(*cache, [&] {
        return names(cache->contents().value(folder() + "|kind")) == QStringList({"one.txt", "two.txt"});
    }));
    EXPECT_EQ(names(cache->contents().value(folder() + "|name")), QStringList({"one.txt", "two.txt"}));
    EXPECT_EQ(cache->listingCount(), before + 1);
}

// A stack of a folder that is not there yet shows it once it is made.
TEST_F(FolderCacheTest, AMissingFolderIsSeenWhenItIsMade) {
    const QString later = folder() + QStringLiteral("/later/inner");
    m_folders = {{later, StackSort::name}};
    const auto cache = makeCache();
    settle(*cache);
    EXPECT_TRUE(cache->contents().value(later + "|name").isEmpty());
    EXPECT_EQ(cache->watchedFolders(), QStringList{folder()});

    touch(QStringLiteral("later/inner/file.txt"));
    EXPECT_TRUE(seenThroughReports(*cache, [&] { return cache->contents().value(later + "|name").size() == 1; }));
    EXPECT_TRUE(seenThroughReports(*cache, [&] { return cache->watchedFolders() == QStringList{later}; }));
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

TEST_F(FolderCacheTest, WithoutAFolderNoTimerIsKeptUntilTheDockGetsOne) {
    touch(QStringLiteral("one.txt"));
    const auto cache = makeCache();
    settle(*cache);
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to list: no timer wakes the dock";
    m_clock.advance(FolderCache::fallbackIntervalMs * 3);
    EXPECT_EQ(m_folderReads, 1);

    // The dock's items change and the cache is told: it lists at once, then at each change.
    m_folders = {{folder(), StackSort::name}};
    cache->refreshAll();
    settle(*cache);
    EXPECT_EQ(names(cache->contents().value(folder() + "|name")), QStringList({"one.txt"}));
    EXPECT_EQ(m_clock.activeTimers(), 0);
    touch(QStringLiteral("two.txt"));
    EXPECT_TRUE(seenThroughReports(*cache, [&] {
        return names(cache->contents().value(folder() + "|name")) == QStringList({"one.txt", "two.txt"});
    }));
}

// A view asks while it paints: it gets what is held at once, never waiting on the folder, and is
// told when the listing has been kept.
TEST_F(FolderCacheTest, AnUncachedListingIsAskedForAndKeptWhenItArrives) {
    touch(QStringLiteral("one.txt"));
    const auto cache = makeCache();
    QSignalSpy changes(cache.get(), &FolderCache::contentsChanged);

    EXPECT_TRUE(cache->listing(folder(), StackSort::kind).isEmpty());
    EXPECT_TRUE(cache->contents().isEmpty()); // reading changes nothing observed
    EXPECT_EQ(changes.count(), 0);
    cache->listing(folder(), StackSort::kind); // a second paint asks for nothing more
    settle(*cache);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(names(cache->listing(folder(), StackSort::kind)), QStringList({"one.txt"}));

    // Reloads asked for while the folder is being listed wait for that listing, and are then
    // carried out once, so a change made meanwhile is seen.
    cache->reload(folder(), StackSort::dateAdded);
    touch(QStringLiteral("two.txt"));
    cache->reload(folder(), StackSort::dateAdded);
    cache->reload(folder(), StackSort::dateAdded);
    settle(*cache);
    EXPECT_EQ(cache->contents().value(folder() + "|dateAdded").size(), 2);
}

// A folder written to a thousand times a second and shown in three stacks: it is listed at most
// once every half second, one listing serving all three, and the last listing shows the end.
TEST_F(FolderCacheTest, AFolderThatKeepsChangingIsListedAtMostTwiceASecondForAllItsStacks) {
    touch(QStringLiteral("first.log"));
    m_folders = {{folder(), StackSort::name}, {folder(), StackSort::kind}, {folder(), StackSort::dateAdded}};
    const auto cache = makeCache();
    settle(*cache);
    const int before = cache->listingCount();
    EXPECT_EQ(before, 1) << "one listing for the three stacks";

    // Two seconds on the dock's clock, ten writes every 10 ms of it.
    constexpr int spanMs = 2000;
    for (int at = 0; at < spanMs; at += 10) {
        for (int i = 0; i < 10; ++i)
            touch(QStringLiteral("churn %1.log").arg((at / 10 * 10 + i) % 40), QByteArray::number(at));
        QCoreApplication::processEvents(); // the kernel's reports come in
        m_clock.advance(10);
    }
    settle(*cache);
    const int during = cache->listingCount() - before;
    RecordProperty("listingsIn2s", during);
    EXPECT_GE(during, 2);
    EXPECT_LE(during, spanMs / platform::FolderChanges::minimumIntervalMs + 1);

    // What was written last is shown once the folder's next turn comes.
    touch(QStringLiteral("last.log"));
    EXPECT_TRUE(seenThroughReports(*cache, [&] {
        return names(cache->contents().value(folder() + "|name")).contains(QStringLiteral("last.log")) &&
               names(cache->contents().value(folder() + "|kind")).contains(QStringLiteral("last.log"));
    }));
}

// Files that come and go (a browser's downloads) leave nothing behind: what was learnt of each is
// forgotten once no listing shows it, whether it went or was pushed out by the 80 shown, while
// what a listing in another sort still shows is kept.
TEST_F(FolderCacheTest, WhatWasKnownOfAFileGoesWhenNoListingShowsItAnyMore) {
    touch(QStringLiteral("stays.txt"));
    m_folders = {{folder(), StackSort::name}};
    platform::FileKinds kinds;
    FolderCache cache(m_clock, [this] { return m_folders; }, &kinds);
    settle(cache);
    const int known = kinds.count();
    ASSERT_GT(known, 0);
    QSignalSpy forgotten(&kinds, &platform::FileKinds::forgotten);
    const auto listed = [&](const QString& name) {
        return names(cache.contents().value(folder() + "|name")).contains(name);
    };
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("download %1.part").arg(i);
        touch(name);
        ASSERT_TRUE(seenThroughReports(cache, [&] { return listed(name); }));
        EXPECT_TRUE(kinds.kind(folder() + u'/' + name).has_value());
        ASSERT_TRUE(QFile::remove(folder() + u'/' + name));
        ASSERT_TRUE(seenThroughReports(cache, [&] { return !listed(name); }));
        EXPECT_FALSE(kinds.kind(folder() + u'/' + name).has_value()) << qPrintable(name);
    }
    EXPECT_EQ(kinds.count(), known);
    EXPECT_EQ(forgotten.count(), 20);
    EXPECT_TRUE(kinds.kind(folder() + QStringLiteral("/stays.txt")).has_value());

    // Shown newest first as well: a file past the first 80 by name is still shown there.
    m_folders.append({folder(), StackSort::dateAdded});
    for (int i = 0; i < FolderCache::listingLimit; ++i)
        touch(QStringLiteral("a%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    cache.refreshAll();
    settle(cache);
    touch(QStringLiteral("zz newest.txt"));
    ASSERT_TRUE(seenThroughReports(cache, [&] {
        return names(cache.contents().value(folder() + "|dateAdded")).contains(QStringLiteral("zz newest.txt"));
    }));
    EXPECT_FALSE(listed(QStringLiteral("zz newest.txt")));
    EXPECT_TRUE(kinds.kind(folder() + QStringLiteral("/zz newest.txt")).has_value());
    EXPECT_FALSE(listed(QStringLiteral("stays.txt"))) << "pushed out of both listings by the a… files";
    EXPECT_FALSE(kinds.kind(folder() + QStringLiteral("/stays.txt")).has_value());
}

TEST_F(FolderCacheTest, DroppedFilesAreMovedAndTheCacheRefreshedAfterwards) {
    QTemporaryDir elsewhere;
    QFile(elsewhere.path() + "/report.pdf").open(QIODevice::WriteOnly);
    QFile(elsewhere.path() + "/second.txt").open(QIODevice::WriteOnly);
    touch(QStringLiteral("report.pdf"));
    m_folders = {{folder(), StackSort::name}};
    const auto cache = makeCache();
    settle(*cache);
    QSignalSpy changes(cache.get(), &FolderCache::contentsChanged);

    cache->moveFilesIntoFolder({QUrl::fromLocalFile(elsewhere.path() + "/report.pdf"),
                                QUrl(QStringLiteral("https://example.org/remote.txt")),
                                QUrl::fromLocalFile(elsewhere.path() + "/second.txt")},
                               folder());
    EXPECT_EQ(changes.count(), 0);
    settle(*cache);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(names(cache->contents().value(folder() + "|name")),
              QStringList({"report 2.pdf", "report.pdf", "second.txt"}));

    // Onto a folder that is gone: nothing moves, the cache is still refreshed.
    const int readsBefore = m_folderReads;
    cache->moveFilesIntoFolder({QUrl::fromLocalFile(folder() + "/second.txt")}, folder() + "/gone");
    settle(*cache);
    EXPECT_EQ(m_folderReads, readsBefore + 1);
    EXPECT_TRUE(QFileInfo::exists(folder() + "/second.txt"));
}

} // namespace
} // namespace orvik
