/*
 * Reports whether the desktop prefers dark colours by asking the portal over the bus without
 * waiting, and falls back to ColorSchemeSetting when there is no answer. It emits changed() on the
 * portal's SettingChanged signal and on the setting's own watch. The constructor subscribes to the
 * signal and the destructor removes that subscription.
 */
#include "platform/linux/dbus/PortalAppearance.h"

#include "platform/linux/dbus/DBusValues.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>

namespace orvik::platform {

PortalAppearance::PortalAppearance()
    : PortalAppearance(QDBusConnection::sessionBus())
{}

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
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

PortalAppearance& PortalAppearance::shared()
{
    // Not a child of the application: it lives as long as the process.
    static auto* appearance = new PortalAppearance;
    return *appearance;
}

void PortalAppearance::readPreference(std::function<void(std::optional<bool>)> done)
{
    using Scheme = ColorSchemeSetting::Scheme;
    // The portal's answer wins; without it the setting is read, and a missing setting counts as no
    // preference. noPreference gives nothing, dark gives true, any other scheme gives false.
    const auto fromSetting = [](std::optional<Scheme> portal) -> std::optional<bool> {
        const Scheme scheme =
            portal ? *portal : ColorSchemeSetting::settingScheme().value_or(Scheme::noPreference);
        if (scheme == Scheme::noPreference)
            return std::nullopt;
        return scheme == Scheme::dark;
    };
    if (!m_bus.isConnected()) {
        // Queued so done runs after readPreference returns, just as it does when the bus answers.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), fromSetting] { done(fromSetting(std::nullopt)); },
            Qt::QueuedConnection);
        return;
    }
    // Parented to us: an answer that comes after we are gone reaches nobody.
    auto* call = new QDBusPendingCallWatcher(
        m_bus.asyncCall(ColorSchemeSetting::portalQuestion(), readTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done), fromSetting](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                done(fromSetting(ColorSchemeSetting::portalScheme(finished->reply())));
            });
}

void PortalAppearance::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Only a signal with at least two arguments whose namespace and key both match announces a
    // change; other portal settings are ignored.
    if (arguments.size() >= 2 && arguments[0].toString() == appearanceNamespace &&
        arguments[1].toString() == ColorSchemeSetting::key)
        emit changed();
}

} // namespace orvik::platform
