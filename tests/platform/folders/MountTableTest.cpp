// Which mounts may stop answering, and whether the way to a path leads onto one, told without
// ever looking at such a mount.
#include "platform/folders/MountTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// Each line follows the kernel's mountinfo layout: the point is the fifth field, mount options
// come before the lone "-" separator, and type, source and super options come after it. Lines
// without a separator, or whose point is not absolute, are dropped, so thirteen lines give the
// eleven expected mounts, in input order.
TEST(MountTable, ReadsTheKernelsLinesAndTellsWhichFileSystemsMayStall)
{
    // Octal escapes in the point are decoded: \040 becomes the space in "USB Stick", and \134,
    // \011 and \012 become a backslash, a tab and a line break.
    const QByteArray info = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                            // optional fields before the separator, a space written as \040
                            "50 28 8:17 / /media/u/USB\\040Stick rw shared:3 master:1 - vfat /dev/sdb1 rw\n"
                            "51 28 0:40 / /mnt/ro ro,relatime - ext4 /dev/sdc1 rw\n"
                            "52 28 0:41 / /mnt/super rw - ext4 /dev/sdd1 ro\n"
                            "53 28 0:42 / /mnt/daemon rw - fuse Stalling rw\n"
                            "54 28 0:43 / /mnt/ssh rw - fuse.sshfs u@h:/ rw\n"
                            "55 28 8:33 / /media/u/Windows rw - fuseblk /dev/sde1 rw\n"
                            "56 28 0:44 / /mnt/nfs rw - nfs4 server:/ rw\n"
                            "57 22 0:45 / /sys/fs/fuse/connections rw - fusectl fusectl rw\n"
                            "no separator here\n"
                            "58 28 0:46 / relative rw - ext4 /dev/x rw\n"
                            // a backslash, a tab and a line break, and a name that is no UTF-8
                            "59 28 0:47 / /mnt/a\\134b\\011c\\012d rw - tmpfs tmpfs rw\n"
                            "60 28 0:48 / /mnt/\xff\xfe rw - fuse.sshfs u@h:/ rw\n";
    const MountTable table = MountTable::parse(info);
    // readOnly is true when either option list says ro: /mnt/ro has it among the mount options,
    // /mnt/super only among the super options.
    struct Expected {
        QByteArray point;
        QByteArray type;
        bool readOnly;
        bool mayStall;
    };
    const QList<Expected> expected{
        {"/", "ext4", false, false},
        {"/media/u/USB Stick", "vfat", false, false},
        {"/mnt/ro", "ext4", true, false},
        {"/mnt/super", "ext4", true, false},
        {"/mnt/daemon", "fuse", false, true},
        {"/mnt/ssh", "fuse.sshfs", false, true},
        {"/media/u/Windows", "fuseblk", false, true},
        {"/mnt/nfs", "nfs4", false, true},
        {"/sys/fs/fuse/connections", "fusectl", false, false},
        {"/mnt/a\\b\tc\nd", "tmpfs", false, false},
        {"/mnt/\xff\xfe", "fuse.sshfs", false, true},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of mounts().
    ASSERT_EQ(table.mounts().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const MountTable::Mount& mount = table.mounts()[i];
        EXPECT_EQ(mount.point, expected[i].point);
        // The point is streamed into each message so a failure names the mount it came from.
        EXPECT_EQ(mount.type, expected[i].type) << mount.point.constData();
        EXPECT_EQ(mount.readOnly, expected[i].readOnly) << mount.point.constData();
        EXPECT_EQ(mount.mayStall, expected[i].mayStall) << mount.point.constData();
    }
    // mayStall is static and judges the type name alone. fuseblk counts as stalling, while fusectl
    // does not even though it starts with "fuse".
    for (const char* type : {"cifs", "smb3", "9p", "ceph", "glusterfs", "virtiofs", "autofs", "fuse.rclone"})
        EXPECT_TRUE(MountTable::mayStall(type)) << type;
    for (const char* type : {"ext4", "btrfs", "xfs", "tmpfs", "vfat", "overlay", "fusectl", "proc"})
        EXPECT_FALSE(MountTable::mayStall(type)) << type;

    // A path matches the mount that holds it, and the point itself matches too.
    EXPECT_EQ(table.stallingMountOnTheWayTo("/mnt/ssh/home/u/a.txt"), QStringLiteral("/mnt/ssh"));
    EXPECT_EQ(table.stallingMountOnTheWayTo("/mnt/ssh"), QStringLiteral("/mnt/ssh"));
    // "/mnt/sshfs" shares the text "/mnt/ssh" but not a whole component, so no mount is found.
    EXPECT_EQ(table.stallingMountOnTheWayTo("/mnt/sshfs/a"), std::nullopt);
    // The path lies on a vfat mount, which does not stall, so nothing is returned.
    EXPECT_EQ(table.stallingMountOnTheWayTo("/media/u/USB Stick/a"), std::nullopt);
    // Only the single-component names of stalling mounts directly in the folder are returned, as
    // bytes. /mnt/ro and /mnt/super are ext4 and the escaped tmpfs point cannot stall, so all
    // three are left out.
    EXPECT_EQ(table.stallingMountsIn("/mnt"), (QSet<QByteArray>{"daemon", "ssh", "nfs", "\xff\xfe"}));
}

// The walk follows links through the local folders on the way, and stops at the point of a mount
// that may stall without looking at it: the points in these tables do not even exist.
TEST(MountTable, AWalkFollowsLinksAndStopsAtAMountThatMayStall)
{
    QTemporaryDir root;
    // canonicalPath resolves any link in the temporary folder's own path, because the walk's
    // results have links followed and must equal base character for character.
    const QString base = QDir(root.path()).canonicalPath();
    const QString remote = base + QStringLiteral("/remote");
    // The remote point is never created on disk, so only the table can tell the walk to stop
    // there.
    const MountTable table = MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                               "60 28 0:42 / " +
                                               QFile::encodeName(remote) + " rw - fuse.sshfs h:/ rw\n");
    QDir().mkpath(base + QStringLiteral("/local/folder"));
    // Relative targets are resolved from the folder that holds the link.
    const auto link = [&](const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(target, base + u'/' + name)) << qPrintable(name);
    };
    link(remote + QStringLiteral("/share"), QStringLiteral("toRemote"));
    link(QStringLiteral("local/folder"), QStringLiteral("toLocal"));
    // Two hops: chain leads to toRemote, which leads into the mount.
    link(QStringLiteral("toRemote"), QStringLiteral("chain"));
    // Placed inside local, so "../remote" climbs back to base/remote.
    link(QStringLiteral("../remote"), QStringLiteral("local/up"));
    // A link to itself: the walk must end, and it leaves base/loop/x as written.
    link(QStringLiteral("loop"), QStringLiteral("loop"));
    link(QStringLiteral("nowhere"), QStringLiteral("dangling"));

    // When the walk reaches a stalling mount, resolved is that mount's point and not the deeper
    // path. Otherwise it is the path with links followed and missing parts kept, as with
    // local/missing/deeper and the dangling link's target base/nowhere.
    const struct {
        const char* path;
        std::optional<QString> stallingMount;
        QString resolved;
    } cases[] = {
        {"remote/a.txt", remote, remote},
        {"toRemote/a.txt", remote, remote},
        {"chain", remote, remote},
        {"local/up/x", remote, remote},
        {"local/../remote", remote, remote},
        {"toLocal/file.txt", std::nullopt, base + QStringLiteral("/local/folder/file.txt")},
        {"local/missing/deeper", std::nullopt, base + QStringLiteral("/local/missing/deeper")},
        {"loop/x", std::nullopt, base + QStringLiteral("/loop/x")},
        {"dangling", std::nullopt, base + QStringLiteral("/nowhere")},
    };
    for (const auto& c : cases) {
        const MountTable::Walk walk = table.walk(base + u'/' + QLatin1String(c.path));
        EXPECT_EQ(walk.stallingMount, c.stallingMount) << c.path;
        EXPECT_EQ(walk.resolved, QFile::encodeName(c.resolved)) << c.path;
    }

    // A root on such a mount (a diskless machine): everything lies beyond it.
    const MountTable remoteRoot = MountTable::parse("28 1 0:30 / / rw - nfs4 server:/ rw\n");
    // With / itself on nfs4, any path begins on that mount, so the walk stops at "/".
    EXPECT_EQ(remoteRoot.walk(base).stallingMount, QStringLiteral("/"));
}

// Names that are no UTF-8 are compared as the kernel spells them: the mount in one such folder is
// found through a link that leads into it, and a folder whose name would read the same as text
// is told apart from it.
TEST(MountTable, AWalkComparesNamesAsTheKernelSpellsThem)
{
    QTemporaryDir root;
    const QByteArray base = QFile::encodeName(QDir(root.path()).canonicalPath());
    // remote lies under the \xff folder and is never created; lookalike lies under the \xfe folder
    // and is created.
    const QByteArray remote = base + "/\xff/remote";
    const QByteArray lookalike = base + "/\xfe/remote";
    // POSIX calls take the bytes as they are, so these names reach the kernel without any
    // conversion to text.
    ASSERT_EQ(::mkdir((base + "/\xff").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((base + "/\xfe").constData(), 0700), 0);
    ASSERT_EQ(::mkdir(lookalike.constData(), 0700), 0);
    ASSERT_EQ(::symlink((remote + "/share").constData(), (base + "/through").constData()), 0);
    ASSERT_EQ(::symlink(lookalike.constData(), (base + "/beside").constData()), 0);
    const MountTable table = MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                               "60 28 0:42 / " +
                                               remote + " rw - fuse.sshfs h:/ rw\n");

    // walkNative takes bytes. The link's absolute target remote/share is cut short at the mount
    // point.
    const MountTable::Walk through = table.walkNative(base + "/through/a.txt");
    EXPECT_EQ(through.resolved, remote);
    EXPECT_TRUE(through.stallingMount.has_value());
    // The QString form decodes base from its native spelling and still finds the mount.
    EXPECT_TRUE(table.leadsOntoStallingMount(QFile::decodeName(base) + QStringLiteral("/through")));
    const MountTable::Walk beside = table.walkNative(base + "/beside/a.txt");
    // The missing a.txt is kept after the lookalike folder, and no mount is found. If names were
    // compared as decoded text, the two folders could be mistaken for each other.
    EXPECT_EQ(beside.resolved, lookalike + "/a.txt");
    EXPECT_FALSE(beside.stallingMount.has_value());
    EXPECT_EQ(table.stallingMountsIn(base + "/\xff"), QSet<QByteArray>{"remote"});
    EXPECT_TRUE(table.stallingMountsIn(base + "/\xfe").isEmpty());
}

// A mount made again at the same point is another mount; one whose options alone changed is not.
TEST(MountTable, TellsThePointsOfTheMountsThatCameOrWent)
{
    // The point /mnt/kept keeps id 50 and only its options turn to ro. /mnt/gone disappears.
    // /mnt/again returns with a new id and a new source. The USB point is new.
    const MountTable before = MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                                "50 28 0:40 / /mnt/kept rw - ext4 /dev/sdb rw\n"
                                                "51 28 0:41 / /mnt/gone rw - fuse.sshfs h:/ rw\n"
                                                "52 28 0:42 / /mnt/again rw - vfat /dev/sdc rw\n");
    const MountTable after = MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                               "50 28 0:40 / /mnt/kept ro - ext4 /dev/sdb ro\n"
                                               "53 28 0:43 / /mnt/again rw - vfat /dev/sdd rw\n"
                                               "54 28 0:44 / /media/u/USB\\040Stick rw - vfat /dev/sde rw\n");
    // Reported points are decoded: \040 becomes a space.
    EXPECT_EQ(after.pointsChangedSince(before),
              (QSet<QByteArray>{"/mnt/gone", "/mnt/again", "/media/u/USB Stick"}));
    // The result does not depend on which table is asked.
    EXPECT_EQ(before.pointsChangedSince(after), after.pointsChangedSince(before));
    EXPECT_TRUE(after.pointsChangedSince(after).isEmpty());
}

} // namespace
} // namespace orvik::platform
