// The display check on an X server that starts afresh whenever its last client leaves, as Xorg and
// Xvfb do by default, with the dock as its first client.
#include "platform/linux/x11/X11Session.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace orvik;

namespace {

// Whether a connection of its own answers at `display`, as Qt's does when the application starts.
bool answers(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (!xcb_connection_has_error(connection))
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const bool answered = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return answered;
}

} // namespace

// The check's own connection, closed while it was the server's only client, had the server reset
// under the connection Qt makes right after it, and Qt aborted. Each check here also comes as the
// last round's connections close, so the server may be resetting as the check connects.
TEST(X11SessionIntegrationTest, QtsConnectionAfterTheCheckNeverFallsIntoAReset)
{
    test::XvfbServer server;
    ASSERT_TRUE(server.start(false, "640x480x24", test::XvfbServer::Reset::whenLastClientLeaves));
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.display());
    constexpr int starts = 40;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        platform::X11Session session = platform::X11Session::checkCurrent();
        const bool started = session.usable && answers(server.display());
        session.release();
        failed += started ? 0 : 1;
    }
    qputenv("DISPLAY", display);
    EXPECT_EQ(failed, 0) << failed << " of " << starts << " starts failed";
}
