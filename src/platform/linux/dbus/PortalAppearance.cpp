#include "platform/linux/dbus/PortalAppearance.h"

#include "platform/linux/dbus/DBusValues.h"

#include <QDBusMessage>
#include <QDeadlineTimer>

namespace orvik::platform {

PortalAppearance::PortalAppearance()
    : PortalAppearance(QDBusConnection::sessionBus())
{}

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
    , m_setting(bus)
{
    // Any sender: the portal's bus name may be owned by a later process than the first.
    m_bus.connect(QString(), portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(portalSettingChanged(QDBusMessage)));
    m_settingWatch = ColorSchemeSetting::watch([this] { emit changed(); });
}

PortalAppearance::~PortalAppearance()
{
    m_bus.disconnect(QString(), portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                     SLOT(portalSettingChanged(QDBusMessage)));
}

bool PortalAppearance::isDark()
{
    return m_setting.isDark(QDeadlineTimer(readTimeoutMs)).value_or(false);
}

void PortalAppearance::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() >= 2 && arguments[0].toString() == appearanceNamespace &&
        arguments[1].toString() == ColorSchemeSetting::key)
        emit changed();
}

} // namespace orvik::platform
