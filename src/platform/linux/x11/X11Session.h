#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvik::platform {

// Whether the dock can open its windows on an X11 display, decided before the application
// object exists: Qt aborts the process when its windowing platform cannot start.
//
// The dock needs X11. Unless the user asked Qt for another platform by name (offscreen, vnc,
// ...), it uses the display in DISPLAY: under a Wayland session that is XWayland's, and the xcb
// platform is asked for on the application's own command line, so the apps the dock starts
// keep their own choice.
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

    // The verdict for `environment`; `canOpen` tells whether an X server answers at a display name.
    static X11Session check(const Environment& environment,
                            const std::function<bool(const QByteArray&)>& canOpen);
    // The verdict for this process, trying the display for real.
    static X11Session checkCurrent();
};

} // namespace orvik::platform
