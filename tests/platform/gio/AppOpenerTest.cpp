/*
 * Checks two things: how launcher files are judged before they may run, and how the GIO opener
 * starts apps. writeLauncher makes each desktop file with a chosen mode. LaunchTrustTest builds a
 * tree of applications folders, links, downloads, a pipe and a folder, and expects launcherTrust
 * and readLauncher to give the same verdict on each. GioAppOpenerTest prepares its home once per
 * suite: a script that records where its standard streams lead, two launchers and default handlers
 * in mimeapps.list. It then checks that a downloaded launcher runs only once made executable, that
 * files open with their type's handler, and that started apps print nothing to this process's
 * outputs.
 */
#include "LogCapture.h"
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
using orvik::platform::LauncherFile;
using orvik::platform::LauncherTrust;
using orvik::platform::launcherTrust;
using orvik::platform::LaunchOutcome;
using orvik::platform::readLauncher;

namespace {

// Mode presets; the trailing comments give each one in octal.
constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions downloaded = ownerReadWrite | QFile::ReadGroup | QFile::ReadOther; // 0644
constexpr QFile::Permissions executable = ownerReadWrite | QFile::ExeOwner;                     // 0700

// Every file starts with a Desktop Entry group and Type=Application, followed by the caller's
// keys. Permissions are set after writing, so the mode passed in is the final one. The path is
// returned so calls can be nested.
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
    // Paths are relative to the temporary folder. The default mode is 0600, which is readable but
    // not executable.
    QString make(const QString& relative, QFile::Permissions permissions = ownerReadWrite)
    {
        return writeLauncher(dir.path() + '/' + relative, "Name=X\nExec=true\n", permissions);
    }
    // The folder that most cases pass as the trusted applications folder; it exists only once the
    // test makes it.
    QString apps() const { return dir.path() + "/share/applications"; }

    QTemporaryDir dir;
};

TEST_F(LaunchTrustTest, ALauncherRunsFromTheApplicationsFoldersOrWhenTheUserMadeItExecutable)
{
    QDir().mkpath(apps());
    // An applications folder reached through a link is that folder.
    ASSERT_TRUE(QFile::link(apps(), dir.path() + "/linked-applications"));
    // Mode 0644, as the existing comment on the constant notes for downloads.
    const QString download = make("Downloads/report.pdf.desktop", downloaded);
    // Installed as Flatpak installs every launcher: a link in the folder to the app's own file.
    ASSERT_TRUE(QFile::link(make("app/export/d.desktop", downloaded), apps() + "/exported.desktop"));
    // Folders in the applications folder that lead out of it.
    ASSERT_TRUE(QFile::link(dir.path() + "/Downloads", apps() + "/downloads"));
    QDir().mkpath(dir.path() + "/Downloads/sub");
    ASSERT_TRUE(QFile::link(dir.path() + "/Downloads/sub", apps() + "/deep"));
    // Named like a launcher but not a regular file; its expected verdict is notALauncher.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/Downloads/pipe.desktop").constData(), 0600), 0);
    // A folder whose name ends in .desktop, which is likewise no launcher.
    QDir().mkpath(dir.path() + "/Downloads/folder.desktop");

    // Inside a folder any mode is trusted. Outside, the file must be marked executable and
    // writable by no one but the owner. notALauncher covers missing files, a wrong suffix, folders
    // and pipes.
    const struct {
        const char* name;
        QString path;
        QStringList folders;
        LauncherTrust expected;
    } cases[] = {
        {"installed, whatever its mode",
         make("share/applications/a.desktop", downloaded),
         {apps()},
         LauncherTrust::trusted},
        {"in a subfolder", make("share/applications/sub/b.desktop"), {apps()}, LauncherTrust::trusted},
        {"written untidily, still inside", apps() + "/sub/../a.desktop", {apps()}, LauncherTrust::trusted},
        {"the folder named through a link",
         make("share/applications/c.desktop"),
         {dir.path() + "/linked-applications"},
         LauncherTrust::trusted},
        {"the user's own, marked executable",
         make("Downloads/mine.desktop", executable),
         {apps()},
         LauncherTrust::trusted},
        {"a browser's download", download, {apps()}, LauncherTrust::notExecutable},
        {"the user's own, not executable", make("bin/own.desktop"), {apps()}, LauncherTrust::notExecutable},
        {"a link installed in the folder", apps() + "/exported.desktop", {apps()}, LauncherTrust::trusted},
        {"named through a link to the folder",
         dir.path() + "/linked-applications/a.desktop",
         {apps()},
         LauncherTrust::trusted},
        {"in a folder linked into the folder from the downloads",
         apps() + "/downloads/report.pdf.desktop",
         {apps()},
         LauncherTrust::notExecutable},
        {"\"..\" after a link leads where the link leads, out of the folder",
         apps() + "/deep/../report.pdf.desktop",
         {apps()},
         LauncherTrust::notExecutable},
        {"a prefix of the folder's name is not the folder",
         make("share/applications-evil/x.desktop"),
         {apps()},
         LauncherTrust::notExecutable},
        {"executable, but the group may rewrite it",
         make("Downloads/group.desktop", executable | QFile::ReadGroup | QFile::WriteGroup),
         {apps()},
         LauncherTrust::othersMayWrite},
        {"executable, but anyone may rewrite it",
         make("Downloads/shared.desktop", executable | QFile::ReadOther | QFile::WriteOther),
         {apps()},
         LauncherTrust::othersMayWrite},
        {"climbing out of the folder to a missing file",
         apps() + "/../../Downloads/missing.desktop",
         {apps()},
         LauncherTrust::notALauncher},
        {"missing", apps() + "/missing.desktop", {apps()}, LauncherTrust::notALauncher},
        {"no launcher by its name",
         make("Downloads/script.sh", executable),
         {apps()},
         LauncherTrust::notALauncher},
        {"a folder", dir.path() + "/Downloads/folder.desktop", {apps()}, LauncherTrust::notALauncher},
        {"a named pipe", dir.path() + "/Downloads/pipe.desktop", {apps()}, LauncherTrust::notALauncher},
    };
    // SCOPED_TRACE attaches the case's name to every failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launcherTrust(c.path, c.folders), c.expected);
        // Read, it is judged alike, and its text comes with it whenever it is a launcher.
        const LauncherFile read = readLauncher(c.path, c.folders);
        EXPECT_EQ(read.trust, c.expected);
        // Text comes back for every launcher, refused ones included, and for nothing judged
        // notALauncher.
        EXPECT_EQ(read.text.startsWith("[Desktop Entry]"), c.expected != LauncherTrust::notALauncher);
    }
    // Larger than any launcher: judged, but its text is not read.
    const QString huge = make("share/applications/huge.desktop");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(LauncherFile::largestBytes, '#'));
    file.close();
    EXPECT_EQ(readLauncher(huge, {apps()}), (LauncherFile{LauncherTrust::trusted, {}}));
}

TEST_F(LaunchTrustTest, RefusesAnotherUsersFileOutsideTheFolders)
{
    QString foreign;
    if (::geteuid() == 0) {
        // As root, the file is made executable and then given to another user and group id, so
        // only its owner disqualifies it.
        foreign = make("Downloads/foreign.desktop", executable);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    } else {
        // Files of the system belong to root.
        foreign = "/usr/share/applications/debian-xterm.desktop";
        if (!QFile::exists(foreign))
            GTEST_SKIP() << "no file of another user at hand";
    }
    // notUsersOwn is expected even though the root case's file is executable.
    EXPECT_EQ(launcherTrust(foreign, {apps()}), LauncherTrust::notUsersOwn);
}

// Real launchers started through GIO, in the test's private home.
class GioAppOpenerTest : public ::testing::Test {
protected:
    static QString home() { return QDir::homePath(); }
    // Where the chatty script writes its records; SetUpTestSuite creates it.
    static QString records() { return home() + "/records"; }
    static QString chattyApp()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
               "/orvik-test-chatty.desktop";
    }

    // GIO reads the applications folders and the default handlers once a process.
    static void SetUpTestSuite()
    {
        // Both the folder and the variable are set before any launcher runs. Started apps inherit
        // the environment, and the script reads the variable to find where to write.
        QDir().mkpath(records());
        qputenv("ORVIK_TEST_RECORDS", QFile::encodeName(records()));
        // Says something on both outputs, then writes down where its input and outputs lead.
        const QString chatty = home() + "/bin/chatty";
        QDir().mkpath(home() + "/bin");
        QFile script(chatty);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The record's name is the first argument with "orvik-test:" stripped, or "start" when no
        // argument is given. The record is written as .tmp and then moved, so anyone waiting for
        // it to exist never reads half a file.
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
        // Mode 0644, yet it sits in the applications location, so it is trusted. Its MimeType
        // makes it a handler for the orvik-test scheme.
        writeLauncher(chattyApp(),
                      "Name=Chatty\nExec=" + QFile::encodeName(chatty) +
                          " %u\nMimeType=x-scheme-handler/orvik-test;\n",
                      downloaded);
        // Opens text files by leaving a mark.
        writeLauncher(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                          "/orvik-test-reader.desktop",
                      "Name=Reader\nExec=touch " + QFile::encodeName(records()) +
                          "/read %f\nMimeType=text/plain;\n",
                      downloaded);
        // mimeapps.list names the defaults: chatty for orvik-test addresses and the reader for
        // text/plain.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        QFile associations(config + "/mimeapps.list");
        EXPECT_TRUE(associations.open(QIODevice::WriteOnly));
        associations.write("[Default Applications]\nx-scheme-handler/orvik-test=orvik-test-chatty.desktop\n"
                           "text/plain=orvik-test-reader.desktop\n");
    }

    // What openApp() reports for `path`, once it has.
    std::optional<LaunchOutcome> open(const QString& path)
    {
        std::optional<LaunchOutcome> outcome;
        // The callback stores the answer. The wait below runs the event loop for up to ten
        // seconds, and nullopt comes back if no answer arrives.
        opener.openApp(path, {}, [&](LaunchOutcome answer) { outcome = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        return outcome;
    }

    GioAppCatalog catalog;
    GioAppOpener opener{catalog};
};

TEST_F(GioAppOpenerTest, ALauncherFromADownloadRunsOnlyOnceTheUserMarkedItExecutable)
{
    const QString ran = home() + "/ran";
    const QString download =
        writeLauncher(home() + "/Downloads/report.pdf.desktop",
                      "Name=report.pdf\nExec=touch " + QFile::encodeName(ran) + "\n", downloaded);

    // The first attempt leaves the file at 0644: it is refused as notExecutable, and touch never
    // runs.
    const std::optional<LaunchOutcome> refused = open(download);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->started);
    EXPECT_EQ(refused->trust, LauncherTrust::notExecutable);
    EXPECT_FALSE(QFile::exists(ran));

    // Changing the mode to 0700 is the only difference before the second attempt on the same path.
    QFile::setPermissions(download, executable);
    const std::optional<LaunchOutcome> started = open(download);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->started);
    EXPECT_FALSE(started->refused());
    // The app runs as a separate process, so its mark appears only after some time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ran); }, 10000));
}

// A file is opened by the handler of its type, which a worker tells; a missing one by none, and
// the failure is said.
TEST_F(GioAppOpenerTest, AFileOpensWithTheHandlerOfItsTypeAndAMissingOneWithNone)
{
    const QString read = records() + "/read";
    // The failure to open the missing file is expected as a warning that names the file.
    orvik::test::LogCapture log;
    opener.openUrl(QUrl::fromLocalFile(home() + "/missing.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.warningsContaining("missing.txt").isEmpty(); }, 10000));
    // No mark is left, so the reader was never started.
    EXPECT_FALSE(QFile::exists(read));

    const QString note = home() + "/note.txt";
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    // A .txt file is text/plain, so the mimeapps.list default, the reader, touches records/read.
    opener.openUrl(QUrl::fromLocalFile(note));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(read); }, 10000));
}

// Points this process's standard output and error at a file while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        ::fflush(stdout);
        ::fflush(stderr);
        // Duplicates of the original descriptors, kept so restore() can put them back.
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        EXPECT_TRUE(m_file.open());
        // The temporary file is opened a second time by name, truncated. Both outputs are pointed
        // at it, and the extra descriptor is closed.
        const int file = ::open(QFile::encodeName(m_file.fileName()).constData(), O_WRONLY | O_TRUNC);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedOutput() { restore(); }
    // Puts the outputs back and says what reached them meanwhile.
    QByteArray restore()
    {
        // The guard makes restore() safe to call again, as the destructor does; a later call only
        // reads the file again.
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
    // -1 marks the outputs as already restored.
    int m_savedOut = -1;
    int m_savedErr = -1;
};

// Each way of starting an app must leave all three of the child's standard streams on /dev/null,
// and none of its two lines may reach this process's outputs.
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
             // A free function, called outside the opener, so the opener argument is ignored.
             orvik::platform::launchDefaultHandler("orvik-test:default-handler", nullptr, {});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString record = records() + '/' + way.record;
        CapturedOutput output;
        way.start(opener);
        // The script writes its record after both echoes, so once the record exists, any echo that
        // reached these outputs is already in the file.
        const bool recorded = QTest::qWaitFor([&] { return QFile::exists(record); }, 10000);
        // Outputs are restored before the assertions, so failure messages reach the real outputs.
        const QByteArray printed = output.restore();
        ASSERT_TRUE(recorded);
        EXPECT_FALSE(printed.contains("orvik chatty child")) << printed.toStdString();
        QFile fds(record);
        ASSERT_TRUE(fds.open(QIODevice::ReadOnly));
        // One readlink line for each of descriptors 0, 1 and 2.
        EXPECT_EQ(fds.readAll(), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
    }
}

} // namespace
