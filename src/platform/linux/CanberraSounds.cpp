#include "platform/linux/CanberraSounds.h"

#include <QApplication>

#include <canberra.h>

namespace orvik::platform {

CanberraSounds::CanberraSounds() {
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Orvik", CA_PROP_APPLICATION_ID, "orvik",
                            nullptr);
}

CanberraSounds::~CanberraSounds() {
    if (m_context)
        ca_context_destroy(m_context);
}

CanberraSounds& CanberraSounds::shared() {
    static auto* sounds = new CanberraSounds;
    return *sounds;
}

void CanberraSounds::play(const QString& name) {
    if (!m_context)
        return;
    const QByteArray description = name.toUtf8();
    for (const QString& id : themeEventIds(name)) {
        const int result = ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.toLatin1().constData(),
                                           CA_PROP_EVENT_DESCRIPTION, description.constData(), nullptr);
        // Only a sound missing from the theme is worth trying the next id for; any other
        // failure (no device, sounds turned off) would fail the same way again.
        if (result != CA_ERROR_NOTFOUND)
            return;
    }
}

void CanberraSounds::beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

} // namespace orvik::platform
