#pragma once

#include "platform/WindowSystem.h"

#include <QList>

namespace orvik::test {

// A window list the test sets; requests are recorded, never acted on.
class FakeWindowSystem final : public platform::WindowSystem {
    Q_OBJECT

public:
    bool isAvailable() const override { return true; }
    QList<platform::WindowInfo> windows() const override { return m_windows; }
    QList<std::uint32_t> stackingOrder() const override { return stacking; }
    std::uint32_t activeWindow() const override { return active; }
    void activateWindow(std::uint32_t window) override { activated.append(window); }
    void closeWindow(std::uint32_t window) override { closed.append(window); }
    void minimizeWindow(std::uint32_t window) override { minimized.append(window); }

    // Replaces the list and reports the change, as a window manager would.
    void setWindows(const QList<platform::WindowInfo>& windows) {
        m_windows = windows;
        emit windowsChanged();
    }
    void setActive(std::uint32_t window) {
        active = window;
        emit activeWindowChanged();
    }

    QList<std::uint32_t> stacking;
    std::uint32_t active = 0;
    QList<std::uint32_t> activated;
    QList<std::uint32_t> closed;
    QList<std::uint32_t> minimized;

private:
    QList<platform::WindowInfo> m_windows;
};

// A normal, taskbar-visible window of a process.
inline platform::WindowInfo normalWindow(std::uint32_t id, qint64 pid, const QString& wmClass) {
    platform::WindowInfo window;
    window.id = id;
    window.pid = pid;
    window.wmInstance = wmClass.toLower();
    window.wmClass = wmClass;
    window.type = platform::WindowType::normal;
    return window;
}

} // namespace orvik::test
