#pragma once

#include "platform/Appearance.h"
#include "platform/linux/dbus/ColorSchemeSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <memory>

namespace orvik::platform {

// The appearance from the desktop's "color-scheme": read through the desktop portal where one
// runs, else from the setting itself (ColorSchemeSetting). A change is announced when the
// portal signals a new "org.freedesktop.appearance" "color-scheme" value, and when the setting
// changes in this session.
class PortalAppearance final : public Appearance {
    Q_OBJECT

public:
    static constexpr int readTimeoutMs = 500;

    // On the session bus.
    PortalAppearance();
    explicit PortalAppearance(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalAppearance() override;

    // The process-wide instance, on the session bus.
    static PortalAppearance& shared();

    // Asks the portal without waiting, for at most readTimeoutMs; without its answer, the
    // setting answers.
    void readPreference(std::function<void(std::optional<bool>)> done) override;

    // The portal's signal, taken whole: a slot with typed parameters cannot be connected before
    // the bus has set up its own types. Public, as the bus delivers only to public slots.
public slots:
    void portalSettingChanged(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
    std::shared_ptr<void> m_settingWatch;
};

} // namespace orvik::platform
