#pragma once

#include "platform/DesktopFavorites.h"

#include <QString>

namespace orvik::platform {

// GNOME Shell's favourite apps: the "favorite-apps" key of the "org.gnome.shell" settings
// schema, read through GSettings from whatever backend the session uses (dconf, or the one
// GSETTINGS_BACKEND names). Read afresh on every question, so a change in the shell shows at
// once. Without that schema (no GNOME Shell installed) or without a string-list key of that
// name there are no favourites: the schema is looked up first, because GSettings ends the
// process when asked for a schema it does not know.
class GSettingsDesktopFavorites final : public DesktopFavorites {
public:
    static inline const QString schemaId = QStringLiteral("org.gnome.shell");
    static inline const QString key = QStringLiteral("favorite-apps");

    // `schemaDirectory`: a folder of compiled schemas to look the schema up in instead of the
    // system's (tests); empty for the system's.
    explicit GSettingsDesktopFavorites(QString schemaDirectory = {});

    QStringList desktopIds() override;

private:
    QString m_schemaDirectory;
};

} // namespace orvik::platform
