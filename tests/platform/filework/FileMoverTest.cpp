/*
 * Tests FileMover's naming and moving. numberedName puts a number before the last extension, and
 * moveIntoFolder moves a file or folder into a target folder. When the plain name is taken it uses
 * the lowest free numbered name, and it refuses to move a folder into itself or anything below it.
 * Across file systems it copies and then removes the source. The fixture builds small trees in a
 * temporary folder and snapshots them as a map from relative path to contents, so a refused move
 * can be shown to change nothing. A derived fixture skips unless /dev/shm is on a different device
 * than that folder.
 */
#include "platform/linux/filework/FileMover.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

struct NumberedNameCase {
    const char* fileName;
    int n;
    const char* expected;
};

// The number goes before the last dot-suffix ("archive.tar.gz" gives "archive.tar 2.gz"). A
// leading or trailing dot gives no extension, so the number goes at the end. "My.Folder" shows the
// rule looks only at the name.
TEST(FileMoverNumberedName, KeepsTheExtensionAfterTheNumber) {
    const NumberedNameCase cases[] = {
        {"report.pdf", 2, "report 2.pdf"},
        {"Notes", 2, "Notes 2"},
        {"archive.tar.gz", 2, "archive.tar 2.gz"},
        {"report.pdf", 13, "report 13.pdf"},
        {".profile", 2, ".profile 2"}, // a leading dot starts no extension
        {"ends with dot.", 2, "ends with dot. 2"},
        {"My.Folder", 3, "My 3.Folder"},
    };
    for (const NumberedNameCase& c : cases) {
        EXPECT_EQ(FileMover::numberedName(QString::fromUtf8(c.fileName), c.n), QString::fromUtf8(c.expected))
            << c.fileName;
    }
}

// A temporary folder with helpers that build small trees and take a snapshot of one.
class FileMoverTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    QString makeFile(const QString& relative, const QByteArray& contents) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        return file;
    }

    QString makeFolder(const QString& relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    // Every file, folder and link below the root, with the contents of the files.
    QMap<QString, QByteArray> snapshot() const { return snapshotOf(m_root.path()); }

    // Links are recorded as "-> target" through readlink and are not followed, directories as
    // "<dir>", and files by their contents. readlink does not end the text with a zero byte and
    // returns -1 on failure, hence the spare byte and the clamp to 0.
    static QMap<QString, QByteArray> snapshotOf(const QString& root) {
        QMap<QString, QByteArray> tree;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QFileInfo info(entry);
            // Drops the root and its following slash, so snapshots of trees at different places
            // compare equal.
            const QString relative = entry.mid(root.size() + 1);
            if (info.isSymLink()) {
                char target[4096] = {};
                const ssize_t length =
                    ::readlink(QFile::encodeName(entry).constData(), target, sizeof target - 1);
                tree.insert(relative, "-> " + QByteArray(target, qMax<ssize_t>(length, 0)));
            } else if (info.isDir())
                tree.insert(relative, "<dir>");
            else {
                QFile file(entry);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
                tree.insert(relative, file.readAll());
            }
        }
        return tree;
    }

    QTemporaryDir m_root;
};

// Numbering starts at 2 and takes the lowest free number, so a gap is filled: with "gap.txt" and
// "gap 3.txt" taken, the result is "gap 2.txt". The files already there must keep their contents.
TEST_F(FileMoverTest, TakenNamesGetTheNextFreeNumberAndAreNeverReplaced) {
    struct Case {
        const char* name;
        QStringList taken; // names already in the target folder
        const char* expected;
    };
    const Case cases[] = {
        {"report.pdf", {}, "report.pdf"},
        {"report.pdf", {"report.pdf", "report 2.pdf"}, "report 3.pdf"},
        {"Notes", {"Notes"}, "Notes 2"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
        {"gap.txt", {"gap.txt", "gap 3.txt"}, "gap 2.txt"},
    };
    // Each case gets its own numbered source and target folders, so names taken in one case do not
    // carry into the next.
    int round = 0;
    for (const Case& c : cases) {
        const QString target = makeFolder(QStringLiteral("target%1").arg(round));
        const QString source = makeFile(QStringLiteral("source%1/%2").arg(round).arg(c.name), "dropped");
        for (const QString& taken : c.taken)
            makeFile(QStringLiteral("target%1/%2").arg(round).arg(taken), "kept " + taken.toUtf8());
        ++round;

        const QString moved = FileMover::moveIntoFolder(source, target);
        EXPECT_EQ(moved, target + QLatin1Char('/') + QString::fromUtf8(c.expected)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(source)) << c.name;
        QFile result(moved);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(result.readAll(), "dropped");
        for (const QString& taken : c.taken) {
            QFile kept(target + QLatin1Char('/') + taken);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "kept " + taken.toUtf8()) << c.name;
        }
    }
}

// The dangling link occupies the name even though its target does not exist, so the file takes "a
// 2.txt" and the link keeps its target.
TEST_F(FileMoverTest, ADanglingLinkTakesItsName) {
    const QString target = makeFolder(QStringLiteral("target"));
    ASSERT_EQ(::symlink("/nonexistent/elsewhere", QFile::encodeName(target + "/a.txt").constData()), 0);
    const QString source = makeFile(QStringLiteral("a.txt"), "new");

    EXPECT_EQ(FileMover::moveIntoFolder(source, target), target + "/a 2.txt");
    EXPECT_EQ(QFileInfo(target + "/a.txt").symLinkTarget(), QStringLiteral("/nonexistent/elsewhere"));
}

// A file dropped on the folder that already holds it takes a numbered name beside its old one; the
// original name is gone afterwards.
TEST_F(FileMoverTest, AFileDroppedOnItsOwnFolderIsRenamedInPlace) {
    const QString folder = makeFolder(QStringLiteral("Docs"));
    const QString file = makeFile(QStringLiteral("Docs/plan.txt"), "plan");

    EXPECT_EQ(FileMover::moveIntoFolder(file, folder), folder + "/plan 2.txt");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A missing target, a target that is a regular file and a missing source all return an empty path
// and leave the tree exactly as it was.
TEST_F(FileMoverTest, NothingChangesWhenTheFolderIsMissingOrNoFolder) {
    const QString source = makeFile(QStringLiteral("keep.txt"), "keep");
    makeFile(QStringLiteral("plain-file"), "not a folder");
    const auto before = snapshot();

    EXPECT_TRUE(FileMover::moveIntoFolder(source, path(QStringLiteral("gone"))).isEmpty());
    EXPECT_TRUE(FileMover::moveIntoFolder(source, path(QStringLiteral("plain-file"))).isEmpty());
    EXPECT_TRUE(FileMover::moveIntoFolder(path(QStringLiteral("no-such-source")), m_root.path()).isEmpty());
    EXPECT_EQ(snapshot(), before);
}

// The targets include the folder itself, folders below it, a link resolving into it and a path
// through "..". Each is also tried with a trailing slash on the source, so the check must compare
// resolved locations rather than text.
TEST_F(FileMoverTest, AFolderIsNeverMovedIntoItselfOrAFolderInsideIt) {
    makeFile(QStringLiteral("D/file.txt"), "x");
    makeFile(QStringLiteral("D/sub/deeper/inner.txt"), "y");
    makeFolder(QStringLiteral("Other"));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("D/sub"))).constData(),
                        QFile::encodeName(path(QStringLiteral("Other/link-to-sub"))).constData()),
              0);
    const auto before = snapshot();
    const QString folder = path(QStringLiteral("D"));

    const char* targets[] = {"D", "D/sub", "D/sub/deeper", "Other/link-to-sub", "D/sub/../sub"};
    for (const char* target : targets) {
        EXPECT_TRUE(FileMover::moveIntoFolder(folder, path(QString::fromUtf8(target))).isEmpty()) << target;
        EXPECT_TRUE(
            FileMover::moveIntoFolder(folder + QLatin1Char('/'), path(QString::fromUtf8(target))).isEmpty())
            << target;
    }
    EXPECT_EQ(snapshot(), before);
}

// "Docs2" begins with the text "Docs" but is not inside it, so the move is allowed.
TEST_F(FileMoverTest, AFolderMovesBesideItselfAndIntoFoldersThatOnlyShareItsPrefix) {
    EXPECT_FALSE(FileMover::isSameOrInside(path(QStringLiteral("Docs2")), path(QStringLiteral("Docs"))));
    makeFile(QStringLiteral("Docs/a.txt"), "a");
    makeFolder(QStringLiteral("Docs2"));

    EXPECT_EQ(FileMover::moveIntoFolder(path(QStringLiteral("Docs")), path(QStringLiteral("Docs2"))),
              path(QStringLiteral("Docs2/Docs")));
    // Dropped on its own parent's tile, a folder takes a numbered name there.
    makeFile(QStringLiteral("Parent/Child/b.txt"), "b");
    // Child already occupies its own name in Parent, so the moved folder becomes "Child 2" and
    // keeps its contents.
    EXPECT_EQ(FileMover::moveIntoFolder(path(QStringLiteral("Parent/Child")), path(QStringLiteral("Parent"))),
              path(QStringLiteral("Parent/Child 2")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Parent/Child 2/b.txt"))));
}

// Moves between file systems copy and then remove the source; /dev/shm is a memory file
// system on Linux, unlike the folder the tests run in.
class FileMoverAcrossFileSystemsTest : public FileMoverTest {
protected:
    // Skips when the temporary folder cannot be made, when either stat fails, or when both folders
    // report the same device.
    void SetUp() override {
        m_other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orvik-test-XXXXXX"));
        struct stat here {
        }, there{};
        if (!m_other->isValid() || ::stat(QFile::encodeName(m_root.path()).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(m_other->path()).constData(), &there) != 0 ||
            here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second file system at /dev/shm";
    }

    std::unique_ptr<QTemporaryDir> m_other;
};

// The tree holds a hidden file, a 300000-byte file and a relative link. The single file gets mode
// 0640 and an old modification time, so the copy can be checked for both.
TEST_F(FileMoverAcrossFileSystemsTest, CopiesTheWholeTreeExclusivelyThenRemovesTheSource) {
    makeFile(QStringLiteral("Album/one.txt"), "one");
    makeFile(QStringLiteral("Album/.hidden-too"), "dot");
    makeFile(QStringLiteral("Album/Inner/two.bin"), QByteArray(300000, 'z'));
    ASSERT_EQ(::symlink("one.txt", QFile::encodeName(path(QStringLiteral("Album/link"))).constData()), 0);
    const QString file = makeFile(QStringLiteral("single.txt"), "single");
    ::chmod(QFile::encodeName(file).constData(), 0640);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), old, 0);
    const auto albumBefore = snapshotOf(path(QStringLiteral("Album")));

    // A folder of that name is there already: the moved one takes the next number.
    QDir(m_other->path()).mkdir(QStringLiteral("Album"));
    const QString movedAlbum = FileMover::moveIntoFolder(path(QStringLiteral("Album")), m_other->path());
    EXPECT_EQ(movedAlbum, m_other->path() + "/Album 2");
    // The copied tree must match the original entry for entry, including the link's target text;
    // the existing empty Album is untouched.
    EXPECT_EQ(snapshotOf(movedAlbum), albumBefore);
    EXPECT_TRUE(QDir(m_other->path() + "/Album").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Album"))));

    const QString movedFile = FileMover::moveIntoFolder(file, m_other->path());
    EXPECT_EQ(movedFile, m_other->path() + "/single.txt");
    EXPECT_FALSE(QFileInfo::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(movedFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000); // the copy keeps its modification date
    // Copies are named only once whole; nothing else is left in the folder.
    EXPECT_EQ(
        QDir(m_other->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"Album", "Album 2", "single.txt"}));
}

// A copy that cannot be finished (a named pipe is never copied) leaves the source as it was and
// nothing in the folder, not even a hidden part.
TEST_F(FileMoverAcrossFileSystemsTest, ACopyThatFailsPartWayLeavesTheSourceAndNothingBehind) {
    // The pipe cannot be copied, so the copy fails after other entries may already have been
    // written. The move returns an empty path, the source is intact, and the target folder holds
    // no entry at all, hidden ones included.
    makeFile(QStringLiteral("Mixed/a.txt"), "a");
    makeFile(QStringLiteral("Mixed/b/c.txt"), QByteArray(200000, 'c'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("Mixed/zz-pipe"))).constData(), 0600), 0);

    EXPECT_EQ(FileMover::moveIntoFolder(path(QStringLiteral("Mixed")), m_other->path()), QString());
    for (const char* kept : {"Mixed/a.txt", "Mixed/b/c.txt", "Mixed/zz-pipe"})
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromUtf8(kept)))) << kept;
    EXPECT_TRUE(
        QDir(m_other->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace orvik::platform
