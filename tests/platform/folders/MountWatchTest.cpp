// The mount table followed for the GUI thread: mounts that come and go many times a second are
// read at the watch's pace, not once for each, and what came or went is told all the same.
#include "platform/folders/MountWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

TEST(MountWatchTest, MountsComingAndGoingFastAreReadAtItsPace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting file systems needs root";
    QTemporaryDir root;
    const QByteArray point = QFile::encodeName(root.path()) + "/point";
    ASSERT_EQ(::mkdir(point.constData(), 0700), 0);
    MountWatch& watch = MountWatch::shared();
    QSignalSpy spy(&watch, &MountWatch::changed);
    const auto told = [&] {
        QSet<QByteArray> points;
        for (const QList<QVariant>& report : std::as_const(spy))
            points.unite(report.value(0).value<QSet<QByteArray>>());
        return points;
    };
    const auto mounted = [&] {
        const QList<MountTable::Mount>& mounts = watch.table().mounts();
        return std::any_of(mounts.begin(), mounts.end(),
                           [&](const MountTable::Mount& mount) { return mount.point == point; });
    };
    const int readingsBefore = watch.readings();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m"), 0);
        ASSERT_EQ(::umount(point.constData()), 0);
        // The watch hears of the changes as they come.
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m"), 0);
    EXPECT_TRUE(QTest::qWaitFor(mounted, 5000));
    EXPECT_TRUE(told().contains(point));
    // 401 changes: read once at first, then at most once an interval.
    EXPECT_LE(watch.readings() - readingsBefore, clock.elapsed() / MountWatch::intervalMs + 2);
    RecordProperty("readings", watch.readings() - readingsBefore);

    spy.clear();
    ASSERT_EQ(::umount(point.constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mounted(); }, 5000));
    EXPECT_TRUE(told().contains(point));
}

} // namespace
} // namespace orvik::platform
