#pragma once

#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace orvik::platform {

// The interface through which every bus object's properties are read and set.
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The desktop portal's settings, where the appearance keys live.
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");

// A value as it comes out of a D-Bus message, with every variant around it taken off: peers
// wrap values in one variant or more (the desktop portal of some versions in two).
inline QVariant unwrappedDBusValue(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace orvik::platform
