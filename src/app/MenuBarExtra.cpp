#include "app/MenuBarExtra.h"

#include "platform/Appearance.h"
#include "platform/TrayColors.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstdint>
#include <utility>

namespace orvik {

MenuBarExtra::MenuBarExtra(DockStore& store, std::function<void()> openSettings, std::function<void()> quit,
                           platform::TrayColors& trayColors, platform::Appearance& appearance,
                           QObject* parent)
    : QObject(parent)
    , m_content(store, std::move(openSettings), std::move(quit))
    , m_trayColors(trayColors)
    , m_appearance(appearance)
    , m_tray(new QSystemTrayIcon(this))
    , m_ink(menuBarInk(std::nullopt, std::nullopt))
{
    // Drawn at once with what is known now, and again as the answers come.
    m_tray->setIcon(menuBarIcon(m_ink));
    updateIcon();
    m_tray->setToolTip(QStringLiteral("Orvik"));
    m_tray->setContextMenu(&m_content.menu());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_content.menu().popup(QCursor::pos());
    });
    connect(&m_trayColors, &platform::TrayColors::iconColorChanged, this, &MenuBarExtra::updateIcon);
    connect(&m_appearance, &platform::Appearance::changed, this, &MenuBarExtra::readScheme);
    readScheme();
    m_tray->show();
}

MenuBarExtra::~MenuBarExtra() = default;

void MenuBarExtra::readScheme()
{
    if (std::exchange(m_schemeReading, true)) {
        m_schemeStale = true;
        return;
    }
    m_appearance.readPreference([extra = QPointer<MenuBarExtra>(this)](std::optional<bool> dark) {
        if (!extra)
            return;
        extra->m_schemeReading = false;
        extra->m_darkScheme = dark;
        extra->updateIcon();
        if (std::exchange(extra->m_schemeStale, false))
            extra->readScheme();
    });
}

void MenuBarExtra::updateIcon()
{
    std::optional<QColor> trayColor;
    if (const std::optional<std::uint32_t> rgb = m_trayColors.iconColor())
        trayColor = QColor::fromRgb(*rgb);
    const MenuBarInk ink = menuBarInk(trayColor, m_darkScheme);
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_tray->setIcon(menuBarIcon(m_ink));
}

} // namespace orvik
