#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct xcb_connection_t;

namespace orvik::platform {

// Whether the dock can open its windows on an X11 display, decided before the application
// object exists: Qt aborts the process when its windowing platform cannot start.
//
// The dock needs X11. Unless the user asked Qt for another platform by name (offscreen, vnc,
// ...), it uses the display in DISPLAY: under a Wayland session that is XWayland's, and the xcb
// platform is asked for on the application's own command line, so the apps the dock starts
// keep their own choice.
//
// An X server that resets when its last client leaves (Xorg's and Xvfb's default) would reset
// as the check's own connection closes, were the dock its only client, and Qt's connection
// made then falls into the reset and aborts the process. The check's connection is therefore
// kept open until Qt has its own (release()); and one that a reset begun by another client
// closes under the check is tried again.
struct X11Session {
    // What the session offers, as the environment tells.
    struct Environment {
        QByteArray qpaPlatform;    // QT_QPA_PLATFORM
        QByteArray display;        // DISPLAY
        QByteArray waylandDisplay; // WAYLAND_DISPLAY
        QByteArray sessionType;    // XDG_SESSION_TYPE

        static Environment current();
    };

    bool usable = false;
    // Give Qt "-platform xcb".
    bool forceXcb = false;
    // Why not usable: one line for the user, without a trailing line break.
    QString problem;

    // Times a display is tried before it counts as one that cannot be opened, and the pause
    // before each try after the first: a server that resets answers again within moments.
    static constexpr int openAttempts = 5;
    static constexpr int openRetryPauseMs = 100;

    // The verdict for `environment`; `canOpen` tells whether an X server answers at a display
    // name, and is asked up to openAttempts times.
    static X11Session check(const Environment& environment,
                            const std::function<bool(const QByteArray&)>& canOpen);
    // The verdict for this process, trying the display for real; a usable display's connection
    // is held until release().
    static X11Session checkCurrent();

    // Closes the connection the check holds, once Qt's own connection keeps the server busy.
    void release() { m_heldConnection.reset(); }

private:
    std::shared_ptr<xcb_connection_t> m_heldConnection;
};

} // namespace orvik::platform
