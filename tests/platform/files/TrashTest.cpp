// The freedesktop Trash, checked against trash-cli as an independent reader and writer.
#include "platform/files/Trash.h"
#include "FileClock.h"
#include "TempHomeTest.h"
#include "platform/files/TrashEmptier.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orvik::platform::Trash;
using orvik::platform::MountTable;

namespace orvik::test {
namespace {

// Mount-root provider that returns no roots, so a Trash built with it sees only the home Trash
// under the data folder, as the /dev/shm test shows by contrast.
QStringList noOtherMounts() {
    return {};
}

// Runs a trash-cli command in the test's environment and returns its standard output.
QString trashCli(const QString& program, const QStringList& arguments = {}) {
    // Only standard output is read. A command that has not finished within 20 seconds yields a
    // marker text instead, which none of the expected listing lines can match.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// lstat reports a link's own mode rather than its target's. Masking with 07777 keeps the
// permission, setuid, setgid and sticky bits, so results compare directly with values like 0700.
// If lstat fails, the zero-filled struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Each test gets the temporary home from TempHomeTest plus its own empty working directory, and
// one Trash that sees no other mounts.
class TrashTest : public TempHomeTest {
protected:
    // The working directory is switched only after m_cwd is known to be valid. The previous path
    // is saved first so TearDown can restore it even if the assertion returns early.
    void SetUp() override {
        TempHomeTest::SetUp();
        // A private working folder shows whether anything lands in "./files" by mistake.
        m_previousCwd = QDir::currentPath();
        ASSERT_TRUE(m_cwd.isValid());
        QDir::setCurrent(m_cwd.path());
    }
    // Restores the saved working directory before the base class tears the temporary home down, so
    // later tests start where they began.
    void TearDown() override {
        QDir::setCurrent(m_previousCwd);
        TempHomeTest::TearDown();
    }

    // Home Trash location under the data folder; it holds files/ for the items and info/ for one
    // .trashinfo per item.
    QString trashPath() const { return dataHome() + QStringLiteral("/Trash"); }
    // The two names checked are the two folders a Trash holds, looked for in the working directory
    // instead of under the data folder.
    bool strayFolderInWorkingDirectory() const {
        return QFileInfo::exists(m_cwd.path() + QStringLiteral("/files")) ||
               QFileInfo::exists(m_cwd.path() + QStringLiteral("/info"));
    }

    // Built once per fixture. Because it is given no other mounts, its state and count cover only
    // the home Trash.
    Trash m_trash{noOtherMounts};
    QTemporaryDir m_cwd;
    QString m_previousCwd;
};

TEST_F(TrashTest, MovedItemsAreListedByTrashCliWithTheirOriginalPaths) {
    // The names hold spaces, a non-ASCII letter, and percent and hash signs, which all must
    // survive the round trip through the .trashinfo Path. The last entry drops its file name with
    // section, so a whole folder is trashed.
    const QStringList paths{
        writeFile(QStringLiteral("docs/plain.txt"), "1"),
        writeFile(QStringLiteral("docs/a b é.txt"), "2"),
        writeFile(QStringLiteral("docs/50% #1.txt"), "3"),
        writeFile(QStringLiteral("folder/inner.txt"), "4").section(u'/', 0, -2),
    };
    // Each move must remove the source and report where the item landed, inside the files/ folder
    // of the home Trash.
    for (const QString& path : paths) {
        QString inTrash;
        ASSERT_TRUE(m_trash.moveToTrash(path, &inTrash)) << qPrintable(path);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(inTrash.startsWith(trashPath() + QStringLiteral("/files/"))) << qPrintable(inTrash);
    }
    // The same name trashed twice keeps both.
    const QString again = writeFile(QStringLiteral("docs/plain.txt"), "5");
    // The second plain.txt must get its own name in files/. trash-list still prints the same
    // original path for both, hence the count of 2 below and five items in all.
    ASSERT_TRUE(m_trash.moveToTrash(again));

    // trash-list prints each item's decoded original path after a space and ends the line there,
    // so each path is searched as " path\n".
    const QString listing = trashCli(QStringLiteral("trash-list"));
    for (const QString& path : paths)
        EXPECT_TRUE(listing.contains(u' ' + path + u'\n')) << qPrintable(listing);
    EXPECT_EQ(listing.count(u' ' + again + u'\n'), 2) << qPrintable(listing);
    EXPECT_EQ(m_trash.count(), 5);
    EXPECT_EQ(m_trash.state(), Trash::State::HasItems);

    // The Trash, files and info folders must all be created with mode 0700, readable only by the
    // owner.
    for (const QString& folder : {trashPath(), trashPath() + "/files", trashPath() + "/info"})
        EXPECT_EQ(modeOf(folder), 0700u) << qPrintable(folder);
    EXPECT_FALSE(strayFolderInWorkingDirectory());
}

// The item is trashed by another program, so state and count must be read from disk, not from what
// this Trash object moved itself.
TEST_F(TrashTest, ItemsPutThereByTrashCliAreSeen) {
    EXPECT_EQ(m_trash.state(), Trash::State::Empty);
    const QString file = writeFile(QStringLiteral("report.txt"), "x");
    trashCli(QStringLiteral("trash-put"), {file});
    ASSERT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(m_trash.state(), Trash::State::HasItems);
    EXPECT_EQ(m_trash.count(), 1);
}

// Qt 6.4 moves the file into the working directory and reports success when the data folder
// does not exist yet.
TEST_F(TrashTest, MissingDataFolderIsCreatedPrivateBeforeMoving) {
    // Removes the whole data folder, so the Trash has to create every level from the data folder
    // down.
    ASSERT_TRUE(QDir(dataHome()).removeRecursively());
    const QString file = writeFile(QStringLiteral("notes.txt"), "x");

    QString inTrash;
    ASSERT_TRUE(m_trash.moveToTrash(file, &inTrash));
    EXPECT_EQ(inTrash, trashPath() + QStringLiteral("/files/notes.txt"));
    EXPECT_TRUE(QFileInfo::exists(trashPath() + QStringLiteral("/info/notes.txt.trashinfo")));
    // The recreated data folder must be private too, not only the Trash folders inside it.
    EXPECT_EQ(modeOf(dataHome()), 0700u);
    EXPECT_FALSE(strayFolderInWorkingDirectory());
    EXPECT_TRUE(trashCli(QStringLiteral("trash-list")).contains(file));
}

// XDG_DATA_HOME points below a regular file, so the data folder can never be created. The move
// must report failure and leave the source where it was.
TEST_F(TrashTest, DataFolderThatCannotBeCreatedRefusesAndLeavesTheFileInPlace) {
    const QString blocker = writeFile(QStringLiteral("blocker"), "not a folder");
    ScopedEnvironment dataHomeUnderFile("XDG_DATA_HOME", QFile::encodeName(blocker + "/share"));
    const QString file = writeFile(QStringLiteral("keep.txt"), "x");

    EXPECT_FALSE(m_trash.moveToTrash(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(strayFolderInWorkingDirectory());
}

// Refused cases: a missing file, an empty path, an item already inside the Trash, and the Trash
// folder itself. None of them may disturb the one trashed item.
TEST_F(TrashTest, ItemsThatCannotBeMovedAreRefused) {
    const QString trashed = writeFile(QStringLiteral("once.txt"), "x");
    QString inTrash;
    ASSERT_TRUE(m_trash.moveToTrash(trashed, &inTrash));

    EXPECT_FALSE(m_trash.moveToTrash(homePath() + QStringLiteral("/missing.txt")));
    EXPECT_FALSE(m_trash.moveToTrash(QString()));
    // Already in the Trash, or the Trash itself.
    EXPECT_FALSE(m_trash.moveToTrash(inTrash));
    EXPECT_FALSE(m_trash.moveToTrash(trashPath()));
    EXPECT_TRUE(QFileInfo::exists(inTrash));
    EXPECT_EQ(m_trash.count(), 1);
}

// State and count come from the files/ folder alone; info/ is not consulted. Two names never count
// as items. Hidden names, folders and dangling links each count as one. A files entry that is not
// a folder gives Unreadable and no count (nullopt).
TEST_F(TrashTest, StateFollowsTheFilesFolder) {
    struct Case {
        const char* name;
        std::function<void(const QString& trash)> arrange;
        Trash::State state;
        std::optional<qint64> count;
    };
    const auto makeFiles = [](const QString& trash) { QDir().mkpath(trash + "/files"); };
    const auto touch = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    };
    const Case cases[] = {
        {"no Trash folder", [](const QString&) {}, Trash::State::Empty, 0},
        {"Trash without files folder", [](const QString& t) { QDir().mkpath(t + "/info"); },
         Trash::State::Empty, 0},
        {"empty files folder", makeFiles, Trash::State::Empty, 0},
        {"only names that never count",
         [&](const QString& t) {
             makeFiles(t);
             touch(t + "/files/.DS_Store");
             touch(t + "/files/.localized");
         },
         Trash::State::Empty, 0},
        {"a hidden file and a folder",
         [&](const QString& t) {
             makeFiles(t);
             touch(t + "/files/.hidden");
             QDir().mkpath(t + "/files/folder");
         },
         Trash::State::HasItems, 2},
        {"a dangling link",
         [&](const QString& t) {
             makeFiles(t);
             // The link's target does not exist; the link itself is still an entry in files/ and
             // counts as one item.
             QFile::link(t + "/nowhere", t + "/files/link");
         },
         Trash::State::HasItems, 1},
        {"files is not a folder",
         [&](const QString& t) {
             QDir().mkpath(t);
             touch(t + "/files");
         },
         Trash::State::Unreadable, std::nullopt},
    };
    // The Trash folder is removed before each case, so what one case arranges cannot leak into the
    // next.
    for (const Case& c : cases) {
        QDir(trashPath()).removeRecursively();
        c.arrange(trashPath());
        EXPECT_EQ(m_trash.state(), c.state) << c.name;
        EXPECT_EQ(m_trash.count(), c.count) << c.name;
    }
}

// The link-to-precious item points at a folder outside the Trash. Emptying must delete the link,
// not what it points to, and must also remove the contents of a folder whose mode (0500) forbids
// removing its entries.
TEST_F(TrashTest, EmptyingRemovesEverythingWithoutFollowingLinks) {
    const QString outside = writeFile(QStringLiteral("precious/keep.txt"), "keep");
    ASSERT_TRUE(m_trash.moveToTrash(writeFile(QStringLiteral("a.txt"), "a")));
    ASSERT_TRUE(m_trash.moveToTrash(writeFile(QStringLiteral("tree/sub/b.txt"), "b").section(u'/', 0, -3)));
    const QString link = homePath() + QStringLiteral("/link-to-precious");
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), link));
    ASSERT_TRUE(m_trash.moveToTrash(link));
    // A read-only folder in the Trash goes too.
    const QString locked = writeFile(QStringLiteral("locked/inner.txt"), "c").section(u'/', 0, -2);
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    ASSERT_TRUE(m_trash.moveToTrash(locked));
    EXPECT_EQ(m_trash.count(), 4);

    // Waits for the file clock to tick, so every item trashed above is strictly older than the
    // moment emptying begins.
    waitForFileClockTick();
    EXPECT_TRUE(m_trash.empty());

    EXPECT_EQ(m_trash.state(), Trash::State::Empty);
    EXPECT_TRUE(QDir(trashPath() + "/files")
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(trashPath() + "/info")
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // The link's target folder and its file must still exist after emptying.
    EXPECT_TRUE(QFileInfo::exists(outside));
    // No line of trash-list may name anything under the home folder, so no information file
    // survived.
    EXPECT_FALSE(trashCli(QStringLiteral("trash-list")).contains(homePath()));
}

// Lists every entry, hidden ones included, sorted by name, so whole folders can be compared as
// exact lists.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Emptying erases what the Trash held when it began. Whatever is trashed meanwhile keeps its
// item and its information file, so it can still be restored, even under a name that an erased
// item held before.
TEST_F(TrashTest, EmptyingErasesOnlyWhatWasThereWhenItBegan) {
    // Before the snapshot, the Trash holds an item file (a.txt), an item folder (b), an item
    // without an information file, and an information file without an item.
    ASSERT_TRUE(m_trash.moveToTrash(writeFile(QStringLiteral("a.txt"), "old a")));
    ASSERT_TRUE(m_trash.moveToTrash(writeFile(QStringLiteral("b/inner.txt"), "old b").section(u'/', 0, -2)));
    writeFile(QStringLiteral(".local/share/Trash/files/stray-without-info"), "s");
    writeFile(QStringLiteral(".local/share/Trash/info/gone-long-ago.trashinfo"), "[Trash Info]\n");
    const QByteArray oldInfo = QFile::encodeName(trashPath() + "/info/gone-long-ago.trashinfo");
    // Sets the information file's access and modification times far back. Its change time cannot
    // be set this way, which is why the loop below waits instead.
    const timespec longAgo[2] = {{946684800, 0}, {946684800, 0}};
    ::utimensat(AT_FDCWD, oldInfo.constData(), longAgo, 0);
    // Information files that are rewritten get a new change time; one made a minute ago stands in.
    for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0;) {
        struct stat st {};
        ::stat(oldInfo.constData(), &st);
        if (now.tv_sec > st.st_ctim.tv_sec + 1)
            break;
        ::usleep(50000);
    }
    // One more clock tick separates everything arranged above from what is trashed after the
    // snapshot.
    waitForFileClockTick();
    const Trash::Snapshot snapshot = m_trash.snapshot();

    // Meanwhile: "b" is put back and another "b" trashed under the freed name; a second "a.txt"
    // and, by another program, "late.txt" arrive.
    ::rename(QFile::encodeName(trashPath() + "/files/b").constData(),
             QFile::encodeName(homePath() + "/b").constData());
    // Deleting b's information file after moving b out mimics a restore and frees the name "b" in
    // files/.
    QFile::remove(trashPath() + "/info/b.trashinfo");
    const QString newB = writeFile(QStringLiteral("elsewhere/b"), "new b");
    // The new "b" takes the freed name, so erasing by name alone would destroy it.
    ASSERT_TRUE(m_trash.moveToTrash(newB));
    const QString secondA = writeFile(QStringLiteral("a.txt"), "second a");
    // a.txt is still taken by the old item, so this one lands under another name in files/.
    ASSERT_TRUE(m_trash.moveToTrash(secondA));
    const QString late = writeFile(QStringLiteral("late.txt"), "late");
    trashCli(QStringLiteral("trash-put"), {late});
    ASSERT_FALSE(QFileInfo::exists(late));

    // Only what the snapshot recorded is erased: old a.txt, old b (already gone), the stray item
    // and the old information file.
    EXPECT_TRUE(m_trash.erase(snapshot));

    const QStringList files = namesIn(trashPath() + "/files");
    const QStringList infos = namesIn(trashPath() + "/info");
    // Three survivors: the new b, the second a.txt and late.txt, each with a matching information
    // file.
    EXPECT_EQ(files.size(), 3) << qPrintable(files.join(u','));
    for (const QString& name : files)
        EXPECT_TRUE(infos.contains(name + ".trashinfo")) << qPrintable(name);
    EXPECT_EQ(infos.size(), 3) << qPrintable(infos.join(u','));
    EXPECT_TRUE(files.contains(QStringLiteral("b")));
    // The file named b must hold the new contents, proving the snapshot's entry for b did not
    // match its replacement.
    QFile b(trashPath() + "/files/b");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new b");
    const QString listing = trashCli(QStringLiteral("trash-list"));
    for (const QString& path : {newB, secondA, late})
        EXPECT_TRUE(listing.contains(u' ' + path + u'\n')) << qPrintable(listing);
    EXPECT_EQ(listing.count(u'\n'), 3) << qPrintable(listing);
}

// The dock empties on a worker. A Trash of thousands of items takes a while; a file trashed while
// that runs survives with its information, and trash-list still lists it afterwards. (The Trash
// monitor's test does the same with 20,000 items.)
TEST_F(TrashTest, AFileTrashedWhileThousandsAreErasedSurvives) {
    // Writes 5000 items and their information files directly. O_EXCL makes any name clash fail the
    // assertion instead of overwriting.
    const QByteArray files = QFile::encodeName(trashPath() + "/files/");
    const QByteArray info = QFile::encodeName(trashPath() + "/info/");
    ASSERT_TRUE(QDir().mkpath(trashPath() + "/files") && QDir().mkpath(trashPath() + "/info"));
    constexpr int itemCount = 5000;
    for (int i = 0; i < itemCount; ++i) {
        const QByteArray name = "item-" + QByteArray::number(i) + ".txt";
        const int file = ::open(files + name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ::close(file);
        const QByteArray text = "[Trash Info]\nPath=" + QFile::encodeName(homePath()) + "/old/" + name +
                                "\nDeletionDate=2024-01-02T03:04:05\n";
        const int infoFile =
            ::open(info + name + ".trashinfo", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(infoFile, 0);
        // A short write would leave an information file without its whole text, so every byte must
        // be written.
        ASSERT_EQ(::write(infoFile, text.constData(), size_t(text.size())), text.size());
        ::close(infoFile);
    }
    waitForFileClockTick();

    // finished carries a success flag as its first argument, which the spy records per emission.
    platform::TrashEmptier emptier;
    QSignalSpy finished(&emptier, &platform::TrashEmptier::finished);
    ASSERT_TRUE(emptier.start(m_trash));
    // While one emptying runs, a second start on the same Trash is refused.
    EXPECT_FALSE(emptier.start(m_trash)); // one emptying at a time
    const QString meanwhile = writeFile(QStringLiteral("meanwhile.txt"), "keep me");
    ASSERT_TRUE(m_trash.moveToTrash(meanwhile));
    const QString byOtherProgram = writeFile(QStringLiteral("by-trash-put.txt"), "keep me too");
    trashCli(QStringLiteral("trash-put"), {byOtherProgram});
    // Still emptying here, so both items above were trashed while the 5000 were being erased.
    EXPECT_TRUE(emptier.isEmptying());

    // Allows up to 120 seconds for the worker to erase all 5000 items.
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_FALSE(emptier.isEmptying());
    // Exactly the two items trashed during emptying remain, each with its information file.
    EXPECT_EQ(namesIn(trashPath() + "/files"), (QStringList{"by-trash-put.txt", "meanwhile.txt"}));
    EXPECT_EQ(namesIn(trashPath() + "/info"),
              (QStringList{"by-trash-put.txt.trashinfo", "meanwhile.txt.trashinfo"}));
    const QString listing = trashCli(QStringLiteral("trash-list"));
    EXPECT_TRUE(listing.contains(u' ' + meanwhile + u'\n')) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(u' ' + byOtherProgram + u'\n')) << qPrintable(listing);
    EXPECT_EQ(listing.count(u'\n'), 2);
}

// Trash folders on other mounts count only when they are this user's own real folders.
TEST_F(TrashTest, OtherMountsTrashFoldersCountOnlyWhenTheyAreSound) {
    QTemporaryDir mount;
    const QString root = mount.path();
    const QString uid = QString::number(::getuid());
    // Creates files/item under the given Trash folder, so a folder that counts makes the state
    // HasItems.
    const auto putItem = [](const QString& trash) {
        QDir().mkpath(trash + "/files");
        QFile file(trash + "/files/item");
        file.open(QIODevice::WriteOnly);
    };
    // This Trash's only other mount is the temporary folder.
    Trash trash([root] { return QStringList{root}; });

    // A link named like our trash folder, pointing at someone else's files.
    const QString elsewhere = root + "/elsewhere";
    putItem(elsewhere);
    // A link named like this user's .Trash-uid folder, pointing at a folder that holds an item.
    ASSERT_TRUE(QFile::link(elsewhere, root + "/.Trash-" + uid));
    // A shared ".Trash" without the sticky bit.
    putItem(root + "/.Trash/" + uid);
    // Neither folder counts. Emptying then succeeds with nothing to do, and the item the link
    // points to is left alone.
    EXPECT_EQ(trash.state(), Trash::State::Empty);
    EXPECT_TRUE(trash.trashFolders().isEmpty());
    EXPECT_TRUE(trash.empty());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/files/item"));

    ::chmod(QFile::encodeName(root + "/.Trash").constData(), 01777);
    EXPECT_EQ(trash.trashFolders(), QStringList{root + "/.Trash/" + uid});
    EXPECT_EQ(trash.state(), Trash::State::HasItems);

    // Only root can hand a folder to another owner. The link is replaced by a real folder of that
    // name owned by someone else, and it must still be ignored.
    if (::getuid() == 0) {
        // A folder of another user under our name.
        QFile::remove(root + "/.Trash-" + uid);
        putItem(root + "/.Trash-" + uid);
        ASSERT_EQ(::chown(QFile::encodeName(root + "/.Trash-" + uid).constData(), 4242, 4242), 0);
        EXPECT_EQ(trash.trashFolders(), QStringList{root + "/.Trash/" + uid});
    }
}

// Which mounts take part is read from the mount table alone: asking a stalled network mount, or
// a file-system daemon that hangs, for anything would hold up every check of the Trash, and could
// keep the dock from ever ending.
TEST(TrashMounts, OnlyLocalWritableMountsThatAnswerTakePartAndNoneIsTouched) {
    // Lines follow the mountinfo layout: options before the " - " separator, then the file-system
    // type and source. "\040" encodes a space. Expected are the root, the USB stick with its space
    // decoded, and /home once despite its duplicate line. The read-only ones, network, FUSE and
    // autofs mounts, proc, cgroup2, /dev/shm and the malformed line are left out.
    const QByteArray table = "28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                             "22 28 0:21 / /proc rw,nosuid - proc proc rw\n"
                             "26 24 0:24 / /dev/shm rw,nosuid - tmpfs tmpfs rw\n"
                             "42 32 0:39 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                             "50 28 8:17 / /media/u/USB\\040Stick rw shared:3 - vfat /dev/sdb1 rw,uid=1000\n"
                             "51 28 11:0 / /media/u/CD ro,nosuid - iso9660 /dev/sr0 ro\n"
                             "52 28 0:50 / /mnt/nfs rw - nfs4 server:/export rw,hard\n"
                             "53 28 0:51 / /mnt/smb rw - cifs //server/share rw\n"
                             "54 28 0:52 / /mnt/ssh rw,nosuid - fuse.sshfs u@host:/ rw\n"
                             "55 28 0:53 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                             "56 28 0:54 / /mnt/auto rw - autofs systemd-1 rw\n"
                             "57 28 0:55 / /mnt/daemon rw - fuse Stalling rw,user_id=0\n"
                             "58 28 8:33 / /media/u/Windows rw - fuseblk /dev/sdc1 rw\n"
                             "59 28 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                             "60 28 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                             "61 28 0:56 / /run/user/1000 rw - tmpfs tmpfs rw,mode=700\n"
                             "62 28 0:57 / /mnt/readonly ro - ext4 /dev/sdd1 rw\n"
                             "broken line\n";
    EXPECT_EQ(Trash::localMountRootsIn(MountTable::parse(table)),
              (QStringList{"/", "/media/u/USB Stick", "/home", "/run/user/1000"}));
    // An empty table yields no roots.
    EXPECT_TRUE(Trash::localMountRootsIn(MountTable::parse({})).isEmpty());
}

TEST_F(TrashTest, FileOnAnotherMountGoesToThatMountsTrash) {
    const QString shm = QStringLiteral("/dev/shm");
    // Skips unless /dev/shm is a mount root of its own and a different mount from the temporary
    // home.
    if (QStorageInfo(shm).rootPath() != shm || QStorageInfo(shm) == QStorageInfo(homePath()))
        GTEST_SKIP() << "no separate writable mount at /dev/shm";
    QTemporaryDir folder(shm + QStringLiteral("/orvik-trash-test-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + QStringLiteral("/on-shm.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A per-user Trash folder at the mount root, named .Trash- followed by the numeric user id.
    const QString mountTrash = shm + QStringLiteral("/.Trash-") + QString::number(::getuid());
    // Recorded so cleanup removes the mount's Trash folders only if this test created them.
    const bool mountTrashExisted = QFileInfo::exists(mountTrash);

    QString inTrash;
    ASSERT_TRUE(m_trash.moveToTrash(file, &inTrash));
    EXPECT_TRUE(inTrash.startsWith(mountTrash + QStringLiteral("/files/"))) << qPrintable(inTrash);
    EXPECT_TRUE(trashCli(QStringLiteral("trash-list")).contains(file));
    Trash withShm([shm] { return QStringList{shm}; });
    // m_trash sees no other mounts, so the item on /dev/shm is invisible to it but visible to a
    // Trash given /dev/shm.
    EXPECT_EQ(m_trash.state(), Trash::State::Empty);
    EXPECT_EQ(withShm.state(), Trash::State::HasItems);

    // Leave the shared mount as it was.
    const QString name = QFileInfo(inTrash).fileName();
    QFile::remove(inTrash);
    QFile::remove(mountTrash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    // rmdir removes only empty folders, so anything else in an existing Trash on the shared mount
    // is kept.
    if (!mountTrashExisted) {
        QDir(mountTrash).rmdir(QStringLiteral("files"));
        QDir(mountTrash).rmdir(QStringLiteral("info"));
        QDir(shm).rmdir(QFileInfo(mountTrash).fileName());
    }
}

} // namespace
} // namespace orvik::test
