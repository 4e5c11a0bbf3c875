/*
 * Checks that XcbWindowSystem, built for an empty, unreachable or malformed display name, reports
 * itself unavailable, lists no windows or stacking order, has active window 0, and ignores
 * activate, close and minimize requests without emitting windowsChanged.
 */
#include "platform/linux/x11/XcbWindowSystem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using orvik::platform::XcbWindowSystem;

namespace {

TEST(XcbWindowSystem, WithoutADisplayListsNothingAndIgnoresRequests) {
    for (const QByteArray& display : {QByteArray(), QByteArray(":4242"), QByteArray("not a display")}) {
        XcbWindowSystem windows(display);
        QSignalSpy changed(&windows, &XcbWindowSystem::windowsChanged);
        EXPECT_FALSE(windows.isAvailable());
        EXPECT_TRUE(windows.windows().isEmpty());
        EXPECT_TRUE(windows.stackingOrder().isEmpty());
        EXPECT_EQ(windows.activeWindow(), 0u);
        windows.activateWindow(1);
        windows.closeWindow(1);
        windows.minimizeWindow(1);
        EXPECT_EQ(changed.count(), 0);
    }
}

} // namespace
