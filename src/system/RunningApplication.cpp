#include "system/RunningApplication.h"

namespace orvik {

RunningApplication::RunningApplication(QString path, QList<qint64> processIdentifiers,
                                       QList<std::uint32_t> windows, QList<std::uint32_t> hiddenWindows,
                                       bool isRegular, platform::WindowSystem* windowSystem)
    : m_path(std::move(path))
    , m_processIdentifiers(std::move(processIdentifiers))
    , m_windows(std::move(windows))
    , m_hiddenWindows(std::move(hiddenWindows))
    , m_isRegular(isRegular)
    , m_windowSystem(windowSystem)
{}

void RunningApplication::activate() const
{
    if (!m_windowSystem || m_windows.isEmpty())
        return;
    // Walk the stack from the top; windows missing from the stack (it can lag behind the client
    // list) come last, in client-list order.
    QList<std::uint32_t> order;
    const QList<std::uint32_t> stack = m_windowSystem->stackingOrder();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (m_windows.contains(*it))
            order.append(*it);
    }
    for (std::uint32_t window : m_windows) {
        if (!order.contains(window))
            order.append(window);
    }
    std::uint32_t target = order.front();
    for (std::uint32_t window : std::as_const(order)) {
        if (!m_hiddenWindows.contains(window)) {
            target = window;
            break;
        }
    }
    m_windowSystem->activateWindow(target);
}

void RunningApplication::hide() const
{
    if (!m_windowSystem)
        return;
    for (std::uint32_t window : m_windows)
        m_windowSystem->minimizeWindow(window);
}

void RunningApplication::quit() const
{
    if (!m_windowSystem)
        return;
    for (std::uint32_t window : m_windows)
        m_windowSystem->closeWindow(window);
}

} // namespace orvik
