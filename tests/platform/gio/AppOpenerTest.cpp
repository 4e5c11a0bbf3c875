#include "QtGTestPrinters.h"

#include "platform/AppOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using orvik::platform::isLaunchAllowed;

namespace {

class LaunchTrustTest : public ::testing::Test {
protected:
    QString make(const QString& relative,
                 QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = dir.path() + '/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=X\nExec=true\n");
        file.close();
        QFile::setPermissions(path, permissions);
        return path;
    }
    QString apps() const { return dir.path() + "/share/applications"; }

    QTemporaryDir dir;
};

TEST_F(LaunchTrustTest, TrustsApplicationsFoldersAndTheUsersOwnFiles) {
    const QStringList folders{apps()};
    EXPECT_TRUE(isLaunchAllowed(make("share/applications/a.desktop"), folders));
    EXPECT_TRUE(isLaunchAllowed(make("share/applications/sub/b.desktop"), folders));
    // Written untidily, still inside.
    EXPECT_TRUE(isLaunchAllowed(apps() + "/sub/../a.desktop", folders));
    // The user's own file elsewhere, writable only by the user.
    EXPECT_TRUE(isLaunchAllowed(make("Downloads/mine.desktop"), folders));
}

TEST_F(LaunchTrustTest, RefusesEverythingElse) {
    const QStringList folders{apps()};
    make("share/applications/a.desktop");
    // Climbing out of the folder with "..".
    EXPECT_FALSE(isLaunchAllowed(apps() + "/../../Downloads/missing.desktop", folders));
    // Missing, not a launcher, a folder.
    EXPECT_FALSE(isLaunchAllowed(apps() + "/missing.desktop", folders));
    EXPECT_FALSE(isLaunchAllowed(make("Downloads/script.sh"), folders));
    QDir().mkpath(dir.path() + "/Downloads/folder.desktop");
    EXPECT_FALSE(isLaunchAllowed(dir.path() + "/Downloads/folder.desktop", folders));
    // A file others may rewrite.
    EXPECT_FALSE(isLaunchAllowed(make("Downloads/shared.desktop", QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ReadOther | QFile::WriteOther),
                                 folders));
    EXPECT_FALSE(isLaunchAllowed(make("Downloads/group.desktop", QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadGroup | QFile::WriteGroup),
                                 folders));
    // A prefix of the folder name is not the folder.
    EXPECT_FALSE(isLaunchAllowed(
        make("share/applications-evil/x.desktop", QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther),
        folders));
}

TEST_F(LaunchTrustTest, RefusesAnotherUsersFileOutsideTheFolders) {
    QString foreign;
    if (::geteuid() == 0) {
        foreign = make("Downloads/foreign.desktop");
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    } else {
        // Files of the system belong to root.
        foreign = "/usr/share/applications/debian-xterm.desktop";
        if (!QFile::exists(foreign))
            GTEST_SKIP() << "no file of another user at hand";
    }
    EXPECT_FALSE(isLaunchAllowed(foreign, {apps()}));
}

} // namespace
