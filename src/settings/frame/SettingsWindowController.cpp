/*
 * Keeps at most one settings window in existence. open builds a SettingsView from m_makeContext
 * when there is none, otherwise restores and shows the existing one; both paths then raise and
 * activate it. WA_DeleteOnClose makes closing destroy the window, which nulls the QPointer
 * m_window, so isOpen turns false and the next open builds afresh. The window's destroyed signal
 * emits closed.
 */
#include "settings/frame/SettingsWindowController.h"

#include "settings/frame/SettingsView.h"

#include <QApplication>

namespace orvik {

SettingsWindowController::SettingsWindowController(std::function<SettingsContext()> makeContext,
                                                   QObject* parent)
    : QObject(parent)
    , m_makeContext(std::move(makeContext))
{}

SettingsWindowController::~SettingsWindowController()
{
    // Deleting through a null QPointer deletes nullptr, which does nothing; a window still open
    // when the controller goes away is destroyed with it.
    delete m_window.data();
}

SettingsWindowController& SettingsWindowController::shared()
{
    // Created on the first call only and parented to qApp, so it is deleted together with the
    // application object.
    static auto* controller = new SettingsWindowController([] { return SettingsContext::system(); }, qApp);
    return *controller;
}

void SettingsWindowController::open()
{
    if (!m_window) {
        auto* window = new SettingsView(m_makeContext());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        // A fixed size the window manager is told about, so it offers no resizing.
        window->setMinimumSize(SettingsView::fixedSize);
        window->setMaximumSize(SettingsView::fixedSize);
        // Tied to `destroyed`, so closed is emitted however the window object goes away, whether
        // it was closed by the user, by close() or deleted.
        connect(window, &QObject::destroyed, this, [this] { emit closed(); });
        m_window = window;
        window->show();
        emit opened();
    } else {
        // A minimized window is restored first, since show alone leaves it minimized.
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->show();
    }
    // Done on both paths, so a new window and one that was already open both come to the front
    // with focus.
    m_window->raise();
    m_window->activateWindow();
}

void SettingsWindowController::close()
{
    // Because of WA_DeleteOnClose, a completed close also destroys the window.
    if (m_window)
        m_window->close();
}

SettingsView* SettingsWindowController::window() const
{
    return m_window;
}

bool SettingsWindowController::isOpen() const
{
    return !m_window.isNull();
}

} // namespace orvik
