#include "app/MenuBarExtra.h"

#include "app/MenuBarIcon.h"
#include "platform/linux/dbus/DesktopAppearance.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace orvik {

MenuBarExtra::MenuBarExtra(DockStore& store, std::function<void()> openSettings, std::function<void()> quit,
                           QObject* parent)
    : QObject(parent)
    , m_content(store, std::move(openSettings), std::move(quit))
    , m_tray(new QSystemTrayIcon(this))
{
    updateIcon();
    m_tray->setToolTip(QStringLiteral("Orvik"));
    m_tray->setContextMenu(&m_content.menu());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_content.menu().popup(QCursor::pos());
    });
    // A change of the desktop's theme reaches the application as a palette change.
    QCoreApplication::instance()->installEventFilter(this);
    m_tray->show();
}

MenuBarExtra::~MenuBarExtra()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool MenuBarExtra::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        updateIcon();
    return QObject::eventFilter(watched, event);
}

void MenuBarExtra::updateIcon()
{
    // The panel follows the desktop's colour scheme; a desktop without that setting is taken for
    // one with a dark panel, the most common kind. Read locally, never over the bus, so this
    // cannot block.
    const bool darkPanel = platform::desktopPrefersDark().value_or(true);
    m_tray->setIcon(menuBarIcon(darkPanel));
}

} // namespace orvik
