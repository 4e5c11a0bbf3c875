// The desktops backend against a real X server with openbox, switched with wmctrl.
#include "platform/linux/x11/XcbDesktops.h"

#include "DesktopSwitching.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

using namespace orvik;
using platform::XcbDesktops;

using test::switchToDesktop;
using test::waitForDesktop;

TEST(DesktopsIntegrationTest, SessionBackendReadsTheActiveDesktopCountingFromOne)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    std::unique_ptr<XcbDesktops> desktops = XcbDesktops::createForSession();
    ASSERT_TRUE(desktops);
    EXPECT_TRUE(desktops->isAvailable());

    ASSERT_TRUE(switchToDesktop(0));
    // The first desktop is 1, never 0, which stands for "no desktop".
    EXPECT_TRUE(waitForDesktop(*desktops, 1));
}

TEST(DesktopsIntegrationTest, EachSwitchIsReportedOnce)
{
    std::unique_ptr<XcbDesktops> desktops = XcbDesktops::createForSession();
    ASSERT_TRUE(desktops);
    ASSERT_TRUE(switchToDesktop(0));
    ASSERT_TRUE(waitForDesktop(*desktops, 1));

    for (const int index : {2, 1, 3, 0}) {
        SCOPED_TRACE(index);
        QSignalSpy changed(desktops.get(), &platform::Desktops::currentDesktopChanged);
        // A window manager that has only just started may drop the first request; ask again.
        for (int attempt = 0; attempt < 5 && changed.isEmpty(); ++attempt) {
            ASSERT_TRUE(switchToDesktop(index));
            changed.wait(1000);
        }
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(desktops->currentDesktopID(), std::uint64_t(index) + 1);
        // Let anything else the switch caused arrive: it must not be reported again.
        changed.wait(100);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(DesktopsIntegrationTest, NoServerMeansNoDesktops)
{
    XcbDesktops desktops(QByteArrayLiteral(":4097"));
    EXPECT_FALSE(desktops.isAvailable());
    EXPECT_FALSE(desktops.currentDesktopID());
}
