#include "platform/linux/x11/DisplayLoss.h"

#include "platform/linux/x11/XcbRootConnection.h"

#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvik::platform {
namespace {

struct Watch {
    std::function<void()> lost;
    QtMessageHandler previous = nullptr;
    bool ending = false;
};

Watch& watchState()
{
    // Never destroyed: messages may come while the process exits.
    static auto* state = new Watch;
    return *state;
}

bool onGuiThread()
{
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

void end()
{
    Watch& state = watchState();
    if (state.ending || !state.lost)
        return;
    state.ending = true;
    state.lost();
}

// Qt's xcb platform has no hook for a broken connection: its last word before exit(1) is a
// warning, logged on the GUI thread with the connection already marked broken. That warning is
// where the program's own ending runs, and says why in the program's words instead.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Watch& state = watchState();
    const bool ours = context.category && std::strncmp(context.category, "orvik.", 6) == 0;
    if (!state.ending && state.lost && !ours && type != QtDebugMsg && type != QtInfoMsg && onGuiThread()) {
        xcb_connection_t* connection = qtXcbConnection();
        if (connection && xcb_connection_has_error(connection)) {
            end();
            return;
        }
    }
    state.previous(type, context, message);
}

} // namespace

void DisplayLoss::watch(std::function<void()> lost)
{
    Watch& state = watchState();
    state.lost = std::move(lost);
    if (!state.previous)
        state.previous = qInstallMessageHandler(handleMessage);
}

void DisplayLoss::connectionBroke()
{
    if (!onGuiThread())
        return;
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    if (!xcb_connection_has_error(connection)) {
        // Qt's reader may not have met the end of the stream yet; a round trip settles it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    if (xcb_connection_has_error(connection))
        end();
}

} // namespace orvik::platform
