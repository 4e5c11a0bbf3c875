#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace orvik {

// A running app as the dock acts on it: every window of one app path, with the processes
// that show them. A small value; the requests go to the window system it came from and do
// nothing once that is gone.
class RunningApplication {
public:
    RunningApplication() = default;
    RunningApplication(QString path, QList<qint64> processIdentifiers, QList<std::uint32_t> windows,
                       QList<std::uint32_t> hiddenWindows, bool isRegular,
                       platform::WindowSystem* windowSystem);

    const QString& path() const { return m_path; }
    // The first process in the window manager's order; 0 when its windows don't say.
    qint64 processIdentifier() const { return m_processIdentifiers.value(0); }
    const QList<qint64>& processIdentifiers() const { return m_processIdentifiers; }
    // The app's windows, process by process, each in the window manager's client-list order.
    const QList<std::uint32_t>& windows() const { return m_windows; }
    // Whether the app shows a main window in the taskbar.
    bool isRegular() const { return m_isRegular; }

    // Brings the app's top-most window to the front: the top-most one not iconified, else the
    // top-most iconified one, which the window manager then de-iconifies.
    void activate() const;
    // Iconifies every window of the app.
    void hide() const;
    // Asks every window of the app to close, as quitting from the app's own menu would: the
    // app may ask to save first. No process is ever signalled.
    void quit() const;

private:
    QString m_path;
    QList<qint64> m_processIdentifiers;
    QList<std::uint32_t> m_windows;
    QList<std::uint32_t> m_hiddenWindows;
    bool m_isRegular = false;
    QPointer<platform::WindowSystem> m_windowSystem;
};

} // namespace orvik
