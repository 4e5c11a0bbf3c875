// The real program as the first client of an X server that starts afresh whenever its last client
// leaves (Xorg's and Xvfb's default), started as an .xinitrc starts it: `orvik & sleep 0.2; exec
// openbox`, on a machine whose cores are busy. It aborted in Qt's start when its own check of the
// display left the server clientless under Qt's connection.
#include "platform/linux/dbus/DockBusService.h"

#include "ChildProcess.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace orvik::test {
namespace {

using ResettingXServerIntegrationTest = TempHomeTest;

bool busNameTaken()
{
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(platform::DockBusService::serviceName)
        .value();
}

TEST_F(ResettingXServerIntegrationTest, TheDockStartsAsItsFirstClientWithALateWindowManager)
{
    XvfbServer server;
    ASSERT_TRUE(server.start(false, "1280x800x24", XvfbServer::Reset::whenLastClientLeaves));
    // A few busy processes, as at the start of a session; they and the dock compete for the cores.
    std::vector<std::unique_ptr<ChildProcess>> busy;
    for (int i = 0; i < qMax(2, QThread::idealThreadCount() / 2); ++i) {
        busy.push_back(std::make_unique<ChildProcess>());
        ASSERT_TRUE(busy.back()->start("sha256sum", {QStringLiteral("/dev/zero")}));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    const QByteArray testDisplay = qgetenv("DISPLAY");

    constexpr int starts = 20;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE(i);
        QProcess dock;
        dock.setProcessEnvironment(environment);
        dock.start(QStringLiteral(ORVIK_BINARY), {});
        ASSERT_TRUE(dock.waitForStarted(5000));
        QTest::qWait(200);
        ChildProcess windowManager;
        qputenv("DISPLAY", server.display());
        ASSERT_TRUE(windowManager.start("openbox", {QStringLiteral("--sm-disable")}));
        qputenv("DISPLAY", testDisplay);

        // The dock takes its bus name once Qt's connection to the display is up: past the abort.
        const bool reachedTheBus =
            QTest::qWaitFor([&] { return dock.state() == QProcess::NotRunning || busNameTaken(); }, 60000);
        const bool startedThrough = reachedTheBus && dock.state() == QProcess::Running;
        failed += startedThrough ? 0 : 1;
        // Nothing of how it ends is in question here.
        if (dock.state() == QProcess::Running)
            dock.kill();
        EXPECT_TRUE(dock.waitForFinished(20000));
        const QByteArray said = dock.readAllStandardError();
        EXPECT_TRUE(startedThrough) << "status " << dock.exitStatus() << ", code " << dock.exitCode() << ": "
                                    << said.constData();
        EXPECT_FALSE(said.contains("could not connect to display")) << said.constData();
        windowManager.stop();
        // The name goes with the dock: the next round waits for its own.
        ASSERT_TRUE(QTest::qWaitFor([] { return !busNameTaken(); }, 10000));
    }
    EXPECT_EQ(failed, 0) << failed << " of " << starts << " starts failed";
}

} // namespace
} // namespace orvik::test
