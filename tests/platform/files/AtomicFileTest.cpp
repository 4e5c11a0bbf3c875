#include "platform/files/AtomicFile.h"

#include "TempHomeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orvik;

class AtomicFileTest : public test::TempHomeTest {
protected:
    QString path(const char* name) const { return homePath() + QLatin1Char('/') + QLatin1String(name); }

    // Everything in the home but the file itself: a failed write leaves no temporary file.
    QStringList strays(const QString& name) const
    {
        QStringList entries = QDir(homePath()).entryList(QDir::Files | QDir::Hidden);
        entries.removeAll(name);
        return entries;
    }
};

// A disk that takes part of a write and then refuses the rest: the first write() is short, the
// next fails with the reason, which is what is reported (here a file-size limit, "File too large";
// on a full disk "No space left on device"), never "Unknown error". The old file stays whole.
TEST_F(AtomicFileTest, AWriteCutShortSaysWhyAndKeepsTheOldFile)
{
    const QString file = path("settings");
    ASSERT_FALSE(platform::writeFileAtomically(file, "old"));

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> error = platform::writeFileAtomically(file, QByteArray(65536, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, platform::errorText(EFBIG));
    EXPECT_EQ(*error, QStringLiteral("File too large"));
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_TRUE(strays(QStringLiteral("settings")).isEmpty())
        << strays(QStringLiteral("settings")).join(u' ').toStdString();
}

// The new file's permissions: given ones, else the replaced file's, else the umask's; write access
// for the group or others never, whatever the umask or the replaced file allowed.
TEST_F(AtomicFileTest, PermissionsAreKeptAndNeverOpenForOthersToWrite)
{
    const mode_t previousUmask = ::umask(0);
    const auto restore = qScopeGuard([previousUmask] { ::umask(previousUmask); });
    const struct {
        const char* name;
        int existing; // the replaced file's mode, or -1 for none
        std::optional<unsigned> given;
        unsigned expected;
    } cases[] = {
        {"new, umask 000", -1, std::nullopt, 0644},
        {"replaces a private file", 0600, std::nullopt, 0600},
        {"replaces a file others could write", 0666, std::nullopt, 0644},
        {"given private permissions", 0644, 0600u, 0600},
        {"given permissions for others to write", -1, 0777u, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("file");
        QFile::remove(file);
        if (c.existing >= 0) {
            ASSERT_FALSE(platform::writeFileAtomically(file, "before"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.existing)), 0);
        }
        ASSERT_FALSE(platform::writeFileAtomically(file, "after", c.given));
        EXPECT_EQ(contents(file), QByteArray("after"));
        EXPECT_EQ(permissions(file), c.expected);
    }

    const QString folder = path("a/b/c");
    ASSERT_FALSE(platform::makeFolders(folder));
    for (const char* made : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(permissions(path(made)), 0755u) << made;
    ASSERT_FALSE(platform::writeFileAtomically(path("plain"), "x"));
    EXPECT_EQ(platform::makeFolders(path("plain/below")), platform::errorText(ENOTDIR));
}

// A link is followed and the file it names is replaced, so a settings file kept elsewhere (a
// dotfiles folder) stays where it is.
TEST_F(AtomicFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    QDir().mkpath(path("elsewhere"));
    const QString target = path("elsewhere/real");
    ASSERT_FALSE(platform::writeFileAtomically(target, "before"));
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/real"), path("link")));
    ASSERT_FALSE(platform::writeFileAtomically(path("link"), "after"));
    EXPECT_EQ(QFileInfo(path("link")).symLinkTarget(), target);
    EXPECT_EQ(contents(target), QByteArray("after"));
}

// Only a regular file is ever replaced. Renaming over a FIFO or a device at the end of a link
// (a settings file linked to /dev/zero) would take it away from every other program; the write
// fails instead, says what is in the way, and leaves it as it was. Shown here with a FIFO of the
// test's own, so that a fault cannot harm the machine's devices.
TEST_F(AtomicFileTest, NothingButARegularFileIsReplaced)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("fifo"), path("link-to-fifo")));
    const struct {
        const char* name;
        QString said;
    } cases[] = {
        {"fifo", QStringLiteral("a FIFO, not a regular file")},
        {"link-to-fifo", QStringLiteral("a FIFO, not a regular file: it is a link to ") + path("fifo")},
    };
    for (const auto& [name, said] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::writeFileAtomically(path(name), "x"), said);
        EXPECT_EQ(platform::writeFileAtomically(QFile::encodeName(path(name)).constData(), "x", 1), EEXIST);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path("fifo")).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
    EXPECT_TRUE(QFileInfo(path("link-to-fifo")).isSymLink());
    EXPECT_EQ(strays(QStringLiteral("fifo")), QStringList{QStringLiteral("link-to-fifo")});
}
