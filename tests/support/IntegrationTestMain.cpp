// main() of the integration tests: before the QApplication exists it starts a private session
// bus and a private X server with openbox (or the window manager $ORVIK_TEST_WINDOW_MANAGER
// names), so Qt, our own X connection, the window manager and D-Bus all talk to them and never
// to the developer's desktop.
#include "ChildProcess.h"

#include "TempHomeTest.h"

#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;

    QTemporaryDir home;
    orvik::test::exportHome(home.path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));

    orvik::test::XvfbServer xserver;
    orvik::test::DbusSession bus;
    if (!listing) {
        // The bus first: a window manager that finds none may start one of its own.
        if (!bus.start()) {
            std::fprintf(stderr, "could not start a session bus\n");
            return 1;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
        if (!xserver.start()) {
            std::fprintf(stderr, "could not start Xvfb with %s\n",
                         qPrintable(orvik::test::XvfbServer::windowManager().join(u' ')));
            return 1;
        }
        qputenv("DISPLAY", xserver.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("WAYLAND_DISPLAY");

    orvik::platform::useGioDesktop();
    orvik::platform::useFileWorkers(QStringLiteral(ORVIK_FILE_WORKER));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return orvik::test::endTests(RUN_ALL_TESTS(), home);
}
