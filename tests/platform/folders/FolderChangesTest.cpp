// An owner that follows every mount is told of mounts coming and going at a slower pace than of
// a folder that keeps changing: on a machine whose mounts keep changing it would otherwise look
// at all its folders twice a second.
#include "platform/folders/FolderChanges.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

TEST(FolderChangesTest, MountsComingAndGoingAreToldAtMostEveryFolderInterval)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting file systems needs root";
    QTemporaryDir root;
    const QByteArray point = QFile::encodeName(root.path()) + "/point";
    ASSERT_EQ(::mkdir(point.constData(), 0700), 0);
    test::FakeClock clock;
    int told = 0;
    FolderChanges changes(clock, [&](const QSet<QString>& folders) { told += folders.contains(QString()); },
                          FolderChanges::Mounts::every);
    // The mount table is read in real time; the changes are passed on by the fake clock.
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return changes.isSettling(); }, 5000);
    };

    ASSERT_EQ(::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m"), 0);
    ASSERT_TRUE(settled());
    clock.advance(FolderChanges::settleMs);
    EXPECT_EQ(told, 1);

    ASSERT_EQ(::umount(point.constData()), 0);
    ASSERT_TRUE(settled());
    clock.advance(FolderChanges::minimumIntervalMs);
    EXPECT_EQ(told, 1) << "a folder's own interval is not enough";
    clock.advance(FolderChanges::everyFolderIntervalMs - FolderChanges::minimumIntervalMs);
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace orvik::platform
