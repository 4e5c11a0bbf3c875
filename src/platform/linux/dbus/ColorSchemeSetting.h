#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvik::platform {

// The desktop's light or dark appearance.
//
// Read from the desktop portal (org.freedesktop.portal.Settings, "org.freedesktop.appearance"
// "color-scheme") where a portal runs, since it speaks for every desktop; otherwise, and for
// writing, the GNOME setting "org.gnome.desktop.interface" "color-scheme" ("prefer-dark" is
// dark, "default" and "prefer-light" are light; of these, only "prefer-light" asks for a light
// look). A system without that setting's schema has nothing to write to, and is left alone.
class ColorSchemeSetting {
public:
    static inline const QString schemaId = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString key = QStringLiteral("color-scheme");

    // What the desktop asks of applications: a dark or a light look, or neither.
    enum class Scheme { noPreference, dark, light };

    explicit ColorSchemeSetting(QDBusConnection bus);

    // Whether the appearance is dark: the portal's answer when it gives one by the deadline,
    // else the setting's value; nothing when neither is there.
    std::optional<bool> isDark(QDeadlineTimer deadline) const;

    // The portal's answer alone: nothing when no portal runs or it does not know the key.
    std::optional<bool> portalIsDark(QDeadlineTimer deadline) const;
    // The question to the portal, and what its reply says (nothing for an error or a value of
    // another type), for a caller that asks without waiting.
    static QDBusMessage portalQuestion();
    static std::optional<bool> portalAnswer(const QDBusMessage& reply);
    static std::optional<Scheme> portalScheme(const QDBusMessage& reply);
    // The setting's value alone: nothing when its schema or key is not installed.
    static std::optional<bool> settingIsDark();
    static std::optional<Scheme> settingScheme();

    // Writes the setting: "prefer-dark" for dark, "default" for light. False when the schema or
    // key is missing or the key cannot be written.
    static bool setDark(bool dark);

    // Whether the setting's schema is installed and has the key.
    static bool hasSetting();

    // Calls `changed` on the GUI thread each time the setting changes in this session, for as
    // long as the returned handle is kept; a null handle when the schema is not installed.
    static std::shared_ptr<void> watch(std::function<void()> changed);

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
