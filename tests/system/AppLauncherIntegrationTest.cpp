#include "FakeClock.h"
#include "LogCapture.h"
#include "QtGTestPrinters.h"
#include "RealAppsFixture.h"

#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

class AppLauncherIntegrationTest : public test::RealAppsFixture {
protected:
    int windowCount(const QString& path)
    {
        const auto app = monitor.runningApplicationForPath(path);
        return app ? int(app->windows().size()) : 0;
    }

    platform::XcbWindowSystem windows;
    platform::GioAppCatalog catalog;
    platform::ProcProcessTable processes;
    platform::GioAppOpener opener{catalog};
    test::FakeClock clock;
    LaunchAnimator animator{clock, [] { return true; }};
    RunningAppsMonitor monitor{windows, catalog, processes, animator, QCoreApplication::applicationPid()};
    AppLauncher launcher{opener, catalog, monitor, animator, clock};
};

TEST_F(AppLauncherIntegrationTest, LaunchBouncesUntilTheWindowAppearsThenActivatesInsteadOfStartingTwice)
{
    launcher.launch(xlogo());
    EXPECT_TRUE(animator.isLaunching(xlogo()));
    ASSERT_TRUE(waitUntil([&] { return monitor.regularAppPaths() == QStringList{xlogo()}; }));
    EXPECT_FALSE(animator.isLaunching(xlogo()));

    // A second launch brings the running app forward and starts nothing.
    start("xeyes");
    ASSERT_TRUE(waitUntil([&] { return monitor.regularAppPaths().contains(xeyes()); }));
    const auto logo = monitor.runningApplicationForPath(xlogo());
    ASSERT_TRUE(logo);
    launcher.launch(xlogo());
    EXPECT_TRUE(animator.launching().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return windows.activeWindow() == logo->windows().front(); }));
    // Nothing can prove that no process will ever come; give a second one time to show up.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(windowCount(xlogo()), 1);
}

TEST_F(AppLauncherIntegrationTest, PassesDroppedFilesAsArgumentsNeverThroughAShell)
{
    QTemporaryDir dir;
    const QString record = dir.path() + "/record-arguments";
    {
        QFile script(record);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out\"\n");
    }
    QFile::setPermissions(record, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString app = write("orvik-test-record.desktop", "Name=Record\nExec=" + record.toUtf8() + " %F\n");
    catalog.reload();

    const QStringList names{"plain.txt", "with space.txt", "semi;touch INJECTED.txt",
                            "$(touch INJECTED2).txt"};
    QList<QUrl> urls;
    QStringList paths;
    for (const QString& name : names) {
        paths.append(dir.path() + '/' + name);
        QFile(paths.last()).open(QIODevice::WriteOnly);
        urls.append(QUrl::fromLocalFile(paths.last()));
    }
    launcher.openFiles(urls, app);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record + ".out"); }));
    ASSERT_TRUE(waitUntil([&] {
        QFile out(record + ".out");
        return out.open(QIODevice::ReadOnly) &&
               QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts) == paths;
    }));
    EXPECT_FALSE(QFile::exists(dir.path() + "/INJECTED"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/INJECTED2).txt"));
}

// A launcher from a download (a browser saves it 0644) looks like a document on the dock and
// runs whatever its Exec= says: a tap refuses it, ends the bounce at once and tells why.
TEST_F(AppLauncherIntegrationTest, ALauncherFromADownloadIsRefusedUntilTheUserMakesItExecutable)
{
    QTemporaryDir home;
    const QString marker = home.path() + "/ran";
    const QString download = home.path() + "/Downloads/report.pdf.desktop";
    QDir().mkpath(home.path() + "/Downloads");
    {
        QFile file(download);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=report.pdf\nExec=touch " + marker.toUtf8() +
                   "\n");
    }
    QFile::setPermissions(download,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QList<platform::LauncherTrust> told;
    launcher.setRefusalNotice([&](const QString& path, platform::LauncherTrust trust) {
        EXPECT_EQ(path, download);
        told << trust;
    });

    launcher.launch(download);
    EXPECT_TRUE(animator.isLaunching(download));
    ASSERT_TRUE(waitUntil([&] { return !animator.isLaunching(download); }));
    EXPECT_EQ(clock.monotonicMs(), 0); // ended by the refusal, not by the 8 s stop
    EXPECT_EQ(told, QList<platform::LauncherTrust>{platform::LauncherTrust::notExecutable});
    // Files dropped on its tile do not start it either.
    launcher.openFiles({QUrl::fromLocalFile(download)}, download);
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }));
    EXPECT_FALSE(QFile::exists(marker));

    // Once the user has marked it executable, it is their launcher.
    QFile::setPermissions(download, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clock.advance(8000);
    launcher.launch(download);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    EXPECT_EQ(told.size(), 2);
}

// An app started over the bus whose service is nowhere to be found: GIO's reason is what the
// user needs to mend it.
TEST_F(AppLauncherIntegrationTest, AFailedLaunchIsReportedOnceWithGiosReason)
{
    const QString app = write("org.orvik.TestUnstartable.desktop",
                              "Name=Unstartable\nExec=/bin/true\nDBusActivatable=true\n");
    catalog.reload();

    test::LogCapture log;
    launcher.launch(app);
    ASSERT_TRUE(waitUntil([&] { return !log.warnings().isEmpty(); }));
    const QStringList reports = log.warningsContaining(app);
    ASSERT_EQ(reports.size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(reports.constFirst().contains("org.orvik.TestUnstartable"))
        << reports.constFirst().toStdString();
    // The bus daemon's words, handed on by GIO.
    EXPECT_TRUE(reports.constFirst().contains("not provided by any .service files"))
        << reports.constFirst().toStdString();
}

TEST_F(AppLauncherIntegrationTest, AMissingAppFailsAtOnce)
{
    const QString missing = applications() + "/orvik-test-missing.desktop";
    launcher.launch(missing);
    ASSERT_TRUE(waitUntil([&] { return animator.launching().isEmpty(); }));
    EXPECT_EQ(clock.monotonicMs(), 0);
}

} // namespace
