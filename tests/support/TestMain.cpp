// main() of the unit tests: a QApplication on the offscreen platform, in a private HOME so
// that no test can touch the real user's files.
#include "TempHomeTest.h"

#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    orvik::test::exportHome(home.path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Unit tests never reach a real X server or session bus.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik-test-bus");

    orvik::platform::useGioDesktop();
    orvik::platform::useFileWorkers(QStringLiteral(ORVIK_FILE_WORKER));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return orvik::test::endTests(RUN_ALL_TESTS(), home);
}
