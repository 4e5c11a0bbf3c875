/*
 * Decides before Qt starts whether an X11 display can be used. check() is the verdict over plain
 * environment values and an opening callback, so it can be fed made-up values; checkCurrent()
 * supplies the real environment and a callback that connects for real, pausing between retries. A
 * platform chosen by name other than xcb or wayland is left to Qt; otherwise DISPLAY must be set
 * and answer within openAttempts tries.
 */
#include "platform/linux/x11/X11Session.h"

#include "platform/linux/x11/XcbRootConnection.h"

#include <QThread>

#include <xcb/xcb.h>

namespace orvik::platform {

X11Session::Environment X11Session::Environment::current()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
            qgetenv("XDG_SESSION_TYPE")};
}

X11Session X11Session::check(const Environment& environment,
                             const std::function<bool(const QByteArray&)>& canOpen)
{
    X11Session session;
    const QByteArray platform = environment.qpaPlatform.trimmed();
    // Qt takes a list of platforms to try; only its first entry is a choice away from X11.
    const QByteArray chosen = platform.split(';').constFirst().trimmed();
    if (!chosen.isEmpty() && chosen != "xcb" && !chosen.startsWith("wayland")) {
        session.usable = true;
        return session;
    }
    // Only changes the wording of the message when DISPLAY is missing.
    const bool wayland =
        !environment.waylandDisplay.isEmpty() || environment.sessionType.trimmed().toLower() == "wayland";
    if (environment.display.isEmpty()) {
        session.problem =
            wayland
                ? QStringLiteral("orvik: this Wayland session has no XWayland (DISPLAY is not set); "
                                 "Orvik needs an X11 display")
                : QStringLiteral("orvik: no X11 display (DISPLAY is not set); Orvik needs an X11 display");
        return session;
    }
    bool opened = false;
    for (int attempt = 0; attempt < openAttempts && !opened; ++attempt)
        opened = canOpen(environment.display);
    if (!opened) {
        session.problem = QStringLiteral("orvik: cannot open the X11 display \"%1\"")
                              .arg(QString::fromLocal8Bit(environment.display));
        return session;
    }
    session.usable = true;
    // Set unless xcb was already first, as when QT_QPA_PLATFORM is empty or names wayland.
    session.forceXcb = chosen != "xcb";
    return session;
}

X11Session X11Session::checkCurrent()
{
    std::shared_ptr<xcb_connection_t> held;
    int attempts = 0;
    X11Session session = check(Environment::current(), [&held, &attempts](const QByteArray& display) {
        // No pause before the first try, so five tries wait at most four times openRetryPauseMs.
        if (attempts++ > 0)
            QThread::msleep(openRetryPauseMs);
        const XcbRootConnection root = connectToRoot(display);
        if (!root.connection)
            return false;
        // The connection stays open in held; an unusable verdict drops it when held leaves scope.
        held.reset(root.connection, xcb_disconnect);
        return true;
    });
    if (session.usable)
        session.m_heldConnection = std::move(held);
    return session;
}

} // namespace orvik::platform
