// Whether GLib, reading a launcher, would look for its TryExec= or Exec= program on a mount that
// may stop answering, told without looking at that mount: its point in these tables does not
// even exist.
#include "platform/linux/gio/LauncherPrograms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvik::platform {
namespace {

// Each case builds a LauncherPrograms from one mount table and the case's search path, then asks
// whether reading the launcher text would send GLib to the sshfs mount; the search path plays the
// part of PATH, with folders separated by ':'.
TEST(LauncherPrograms, TellsWhetherGLibWouldLookForAProgramOnAMountThatMayStall)
{
    QTemporaryDir root;
    // The canonical path is used so the folder named in the mount table and in the launchers is
    // the one the links below resolve through.
    const QByteArray base = QFile::encodeName(QDir(root.path()).canonicalPath());
    // Never created: it is only a mount point in the table, so a check that touched it would find
    // nothing there.
    const QByteArray remote = base + "/remote";
    const QByteArray bin = base + "/bin";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(bin)));
    // An empty file the owner may run, so the bare name "tool" is found in bin without leaving the
    // local disk.
    QFile tool(QFile::decodeName(bin + "/tool"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    tool.close();
    // A link to the mount's folder, so an Exec path that never spells "remote" still leads into
    // the mount.
    ASSERT_TRUE(QFile::link(QFile::decodeName(remote), QFile::decodeName(base + "/toRemote")));
    // A program name found in bin can still lead into the mount through this link.
    ASSERT_TRUE(QFile::link(QFile::decodeName(remote + "/tool"), QFile::decodeName(bin + "/linked")));
    // Two lines in the kernel's mountinfo layout: an ext4 root and a fuse.sshfs mount at remote.
    // Only the second counts as one that may stall, as the final check with the root alone shows.
    const MountTable mounts = MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                                "60 28 0:42 / " +
                                                remote + " rw - fuse.sshfs h:/ rw\n");
    // Wraps the given lines in the smallest Desktop Entry group that makes an application.
    const auto launcher = [](const QByteArray& lines) {
        return "[Desktop Entry]\nType=Application\nName=A\n" + lines + "\n";
    };

    const struct {
        const char* name;
        QByteArray text;
        QByteArray searchPath;
        // The expected answer of reachStallingMount for this text and search path.
        bool reaches;
    } cases[] = {
        {"TryExec on the mount", launcher("TryExec=" + remote + "/tool\nExec=true"), bin, true},
        {"Exec on the mount, with arguments", launcher("Exec=" + remote + "/tool --new %U"), bin, true},
        {"Exec through a link into the mount", launcher("Exec=" + base + "/toRemote/tool"), bin, true},
        {"Exec quoted, as the rules allow", launcher("Exec=\"" + remote + "/my tool\" %f"), bin, true},
        {"a name found in a folder of PATH before the mount's", launcher("Exec=tool"), bin + ':' + remote,
         false},
        {"a name looked for on the mount first", launcher("Exec=tool"), remote + ':' + bin, true},
        {"a name found nowhere before the mount's folder", launcher("Exec=missing"), bin + ':' + remote,
         true},
        {"a name whose program is a link into the mount", launcher("Exec=linked"), bin, true},
        {"local programs", launcher("TryExec=tool\nExec=" + bin + "/tool %u"), bin, false},
        {"an action's program is not looked for",
         launcher("Exec=tool\n[Desktop Action new]\nName=New\nExec=" + remote + "/tool"), bin, false},
        {"no text", QByteArray(), bin, false},
    };
    // The "bin:remote" and "remote:bin" cases show that PATH order decides. "tool" found in bin
    // first stays local. "missing", absent from bin, would be looked for on the mount next.
    for (const auto& c : cases) {
        const LauncherPrograms programs(mounts, c.searchPath);
        // This holds for every case because the table holds the sshfs mount, whatever the search
        // path.
        EXPECT_TRUE(programs.mayReachStallingMount()) << c.name;
        EXPECT_EQ(programs.reachStallingMount(c.text), c.reaches) << c.name;
    }

    // Without a mount that may stall, nothing is looked at at all.
    const LauncherPrograms local(MountTable::parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"), bin);
    // With only the ext4 root, the answer is false even for an Exec aimed straight at the mount's
    // folder.
    EXPECT_FALSE(local.mayReachStallingMount());
    EXPECT_FALSE(local.reachStallingMount(launcher("Exec=" + remote + "/tool")));
}

} // namespace
} // namespace orvik::platform
