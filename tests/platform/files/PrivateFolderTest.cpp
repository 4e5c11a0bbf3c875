/*
 * Checks where privateFolder puts its folder and what mode it leaves on it. Each test runs in a
 * temporary home and sets XDG_RUNTIME_DIR only for its own scope. The folder is "orvik" under that
 * runtime folder when the runtime folder is an absolute path closed to others (0700). Otherwise it
 * falls back to "orvik/private" under the cache home. Either way the result is a folder of mode
 * 0700, and an "orvik" entry that is a link is neither used nor followed.
 */
#include "platform/files/PrivateFolder.h"

#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace orvik::platform {
namespace {

// Uses lstat, so a link reports its own type rather than its target's. A path that cannot be
// stat'ed gives 0, which fails both the folder check and the mode check.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

class PrivateFolderTest : public test::TempHomeTest {
protected:
    QString runtime() const { return homePath() + QStringLiteral("/runtime"); }
    QString cacheFolder() const { return cacheHome() + QStringLiteral("/orvik/private"); }

    // The chmod sets the exact mode, which mkpath alone would leave to the umask.
    void makeRuntime(mode_t mode) const {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), mode);
    }
};

TEST_F(PrivateFolderTest, UsesTheRuntimeFolderWhenItIsClosedToOthers) {
    makeRuntime(0700);
    test::ScopedEnvironment environment("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    const QString folder = privateFolder();
    EXPECT_EQ(folder, runtime() + QStringLiteral("/orvik"));
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
}

TEST_F(PrivateFolderTest, FallsBackToTheCacheWhenTheRuntimeFolderIsUnfit) {
    struct Case {
        const char* name;
        QByteArray runtimeValue;
        mode_t runtimeMode;
    };
    const Case cases[] = {
        {"unset", QByteArray(), 0},
        {"relative", "runtime", 0700},
        {"open to others", "<runtime>", 0755},
    };
    for (const Case& c : cases) {
        QByteArray value = c.runtimeValue;
        if (value == "<runtime>") {
            makeRuntime(c.runtimeMode);
            value = QFile::encodeName(runtime());
        }
        test::ScopedEnvironment environment("XDG_RUNTIME_DIR", value);
        const QString folder = privateFolder();
        EXPECT_EQ(folder, cacheFolder()) << c.name;
        EXPECT_EQ(modeOf(folder) & 0777, 0700u) << c.name;
    }
}

TEST_F(PrivateFolderTest, AnExistingFolderIsClosedAndALinkIsRefused) {
    makeRuntime(0700);
    test::ScopedEnvironment environment("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));

    // A folder left open to others is closed before use.
    QDir().mkpath(runtime() + QStringLiteral("/orvik"));
    ::chmod(QFile::encodeName(runtime() + QStringLiteral("/orvik")).constData(), 0777);
    EXPECT_EQ(privateFolder(), runtime() + QStringLiteral("/orvik"));
    EXPECT_EQ(modeOf(runtime() + QStringLiteral("/orvik")) & 0777, 0700u);

    // A link in its place could lead anywhere: it is not used, and not followed.
    QDir(runtime() + QStringLiteral("/orvik")).removeRecursively();
    const QString elsewhere = homePath() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    ASSERT_TRUE(QFile::link(elsewhere, runtime() + QStringLiteral("/orvik")));
    EXPECT_EQ(privateFolder(), cacheFolder());
    // The target still has 0755, so the folder was not closed through the link.
    EXPECT_EQ(modeOf(elsewhere) & 0777, 0755u);
}

} // namespace
} // namespace orvik::platform
