#include "platform/linux/PortalAppearance.h"

#include <QDeadlineTimer>

namespace orvik::platform {
namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
    , m_setting(bus)
{
    // Any sender: the portal's bus name may be owned by a later process than the first.
    m_bus.connect(QString(), portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    m_settingWatch = ColorSchemeSetting::watch([this] { emit changed(); });
}

PortalAppearance::~PortalAppearance()
{
    m_bus.disconnect(QString(), portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                     SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}

bool PortalAppearance::isDark()
{
    return m_setting.isDark(QDeadlineTimer(readTimeoutMs)).value_or(false);
}

void PortalAppearance::portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant&)
{
    if (nameSpace == appearanceNamespace && key == ColorSchemeSetting::key)
        emit changed();
}

} // namespace orvik::platform
