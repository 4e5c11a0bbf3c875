#pragma once

#include <QDBusVariant>
#include <QVariant>

namespace orvik::platform {

// A value as it comes out of a D-Bus message, with every variant around it taken off: peers
// wrap values in one variant or more (the desktop portal of some versions in two).
inline QVariant unwrappedDBusValue(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace orvik::platform
