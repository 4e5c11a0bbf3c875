// The dock's windows as a real X server with openbox shows them: openbox puts each in a frame of
// its own, and the server shows a window no further than its frame's outline.
#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include "XTestClient.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace orvik;
using test::waitUntil;

namespace {

// What of `window` its bounding shape lets show, asked on the connection Qt draws with.
QRegion boundingShape(xcb_connection_t* connection, std::uint32_t window)
{
    xcb_shape_get_rectangles_reply_t* shape = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion region;
    if (shape) {
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape); ++i)
            region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    }
    std::free(shape);
    return region;
}

} // namespace

TEST(XcbPanelWindowsIntegrationTest, AFrameThatOnlyHoldsTheWindowIsCutWithItAtOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::XTestClient x;
    ASSERT_TRUE(x.waitForWindowManager());
    platform::XcbPanelWindows& panels = platform::XcbPanelWindows::shared();

    QWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(200, 300, 240, 120);
    window.create();
    // A dock window: openbox gives it a frame without a border.
    panels.prepareDockPanel(window);
    // Cut before it is mapped, as the dock cuts its windows before their first picture.
    panels.setVisibleRegion(window, QRegion(0, 40, 240, 80));
    window.show();
    const auto id = static_cast<std::uint32_t>(window.winId());
    ASSERT_TRUE(waitUntil([&] { return window.isExposed() && x.topWindowOf(id) != id; }));
    const std::uint32_t frame = x.topWindowOf(id);
    xcb_connection_t* connection = platform::qtXcbConnection();
    ASSERT_NE(connection, nullptr);
    // Openbox cuts its frame to the window's outline, a moment after each change.
    const QRegion lower(0, 60, 240, 60);
    panels.setVisibleRegion(window, lower);
    ASSERT_TRUE(waitUntil([&] { return boundingShape(connection, frame) == lower; }));

    // Held, the server answers no other client: openbox can't copy the new outline onto its
    // frame, and the frame shows only what the dock gave it.
    const QRegion grown = QRegion(0, 40, 240, 80).united(QRect(80, 10, 80, 30));
    xcb_grab_server(connection);
    panels.setVisibleRegion(window, grown);
    const QRegion framed = boundingShape(connection, frame);
    const QRegion own = boundingShape(connection, id);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    EXPECT_EQ(own, grown);
    EXPECT_EQ(framed, grown);

    // Whole again, the frame is too.
    xcb_grab_server(connection);
    panels.setVisibleRegion(window, std::nullopt);
    const QRegion whole = boundingShape(connection, frame);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    EXPECT_EQ(whole, QRegion(0, 0, 240, 120));
}
