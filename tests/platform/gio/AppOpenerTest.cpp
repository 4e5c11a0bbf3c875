#include "QtGTestPrinters.h"

#include "platform/AppOpener.h"
#include "platform/linux/gio/DefaultHandler.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orvik::platform::GioAppCatalog;
using orvik::platform::GioAppOpener;
using orvik::platform::isLaunchAllowed;

namespace {

constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions downloaded = ownerReadWrite | QFile::ReadGroup | QFile::ReadOther; // 0644
constexpr QFile::Permissions executable = ownerReadWrite | QFile::ExeOwner;                     // 0700

QString writeLauncher(const QString& path, const QByteArray& keys, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Desktop Entry]\nType=Application\n" + keys);
    file.close();
    QFile::setPermissions(path, permissions);
    return path;
}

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

// Real launchers started through GIO, in the test's private home.
class GioAppOpenerTest : public ::testing::Test {
protected:
    static QString home() { return QDir::homePath(); }
    static QString records() { return home() + "/records"; }
    static QString chattyApp()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
               "/orvik-test-chatty.desktop";
    }

    // GIO reads the applications folders and the default handlers once a process.
    static void SetUpTestSuite()
    {
        QDir().mkpath(records());
        qputenv("ORVIK_TEST_RECORDS", QFile::encodeName(records()));
        // Says something on both outputs, then writes down where its input and outputs lead.
        const QString chatty = home() + "/bin/chatty";
        QDir().mkpath(home() + "/bin");
        QFile script(chatty);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "name=${1#orvik-test:}\n"
                     "[ -n \"$name\" ] || name=start\n"
                     "echo \"orvik chatty child on its output ($name)\"\n"
                     "echo \"orvik chatty child on its error output ($name)\" >&2\n"
                     "fds=$(for fd in 0 1 2; do readlink /proc/$$/fd/$fd; done)\n"
                     "echo \"$fds\" > \"$ORVIK_TEST_RECORDS/$name.tmp\"\n"
                     "mv \"$ORVIK_TEST_RECORDS/$name.tmp\" \"$ORVIK_TEST_RECORDS/$name\"\n");
        script.close();
        QFile::setPermissions(chatty, executable);
        writeLauncher(chattyApp(),
                      "Name=Chatty\nExec=" + QFile::encodeName(chatty) +
                          " %u\nMimeType=x-scheme-handler/orvik-test;\n",
                      downloaded);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        QFile associations(config + "/mimeapps.list");
        EXPECT_TRUE(associations.open(QIODevice::WriteOnly));
        associations.write("[Default Applications]\nx-scheme-handler/orvik-test=orvik-test-chatty.desktop\n");
    }

    GioAppCatalog catalog;
    GioAppOpener opener{catalog};
};

// Points this process's standard output and error at a file while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        ::fflush(stdout);
        ::fflush(stderr);
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        EXPECT_TRUE(m_file.open());
        const int file = ::open(QFile::encodeName(m_file.fileName()).constData(), O_WRONLY | O_TRUNC);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedOutput() { restore(); }
    // Puts the outputs back and says what reached them meanwhile.
    QByteArray restore()
    {
        if (m_savedOut >= 0) {
            ::fflush(stdout);
            ::fflush(stderr);
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::dup2(m_savedErr, STDERR_FILENO);
            ::close(m_savedOut);
            ::close(m_savedErr);
            m_savedOut = m_savedErr = -1;
        }
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

TEST_F(GioAppOpenerTest, WhatStartedAppsPrintReachesNeitherOfTheDocksOutputs)
{
    const struct {
        const char* way;
        const char* record;
        std::function<void(GioAppOpener&)> start;
    } ways[] = {
        {"a launcher started", "start",
         [](GioAppOpener& opener) { opener.openApp(chattyApp(), {}, nullptr); }},
        {"an address opened with its handler", "open-url",
         [](GioAppOpener& opener) { opener.openUrl(QUrl(QStringLiteral("orvik-test:open-url"))); }},
        {"a default handler started", "default-handler",
         [](GioAppOpener&) {
             orvik::platform::launchDefaultHandler("orvik-test:default-handler", nullptr, {});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString record = records() + '/' + way.record;
        CapturedOutput output;
        way.start(opener);
        const bool recorded = QTest::qWaitFor([&] { return QFile::exists(record); }, 10000);
        const QByteArray printed = output.restore();
        ASSERT_TRUE(recorded);
        EXPECT_FALSE(printed.contains("orvik chatty child")) << printed.toStdString();
        QFile fds(record);
        ASSERT_TRUE(fds.open(QIODevice::ReadOnly));
        EXPECT_EQ(fds.readAll(), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
    }
}

} // namespace
