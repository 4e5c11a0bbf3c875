#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// The login item as an XDG autostart entry, "orvik.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart). Registering writes the entry atomically with the program's
// path in Exec; unregistering removes it, or, when the system's autostart folders hold an
// entry of the same name, hides that one with a user entry saying Hidden=true.
class XdgAutostart final : public LoginItem {
public:
    // `executable`: the absolute path the entry starts. `configHome` and `systemConfigDirs`
    // default to $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS.
    explicit XdgAutostart(QString executable, QString configHome = {},
                          std::optional<QStringList> systemConfigDirs = std::nullopt);

    static inline const QString fileName = QStringLiteral("orvik.desktop");

    // The Exec value for starting `executable` with no arguments, as it stands in the file:
    // "%" doubled, quoted when the path holds a character reserved by the Desktop Entry rules
    // (with `"`, `` ` ``, `$` and `\` escaped inside the quotes), then each backslash escaped
    // once more for the key file. None for a path that is not absolute or that holds a
    // control character (a line break would end the value and start a new key).
    static std::optional<QString> execValue(const QString& executable);
    // The program an Exec value starts, read as the session reads it (key-file unescaping,
    // shell-style word splitting, "%%" to "%"); none when the value cannot be read.
    static std::optional<QString> execProgram(const QString& execValue);

    QString userEntryPath() const;

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

private:
    // The entry the session would use: the user's, else the first of the system folders'.
    QString effectiveEntryPath() const;
    QString systemEntryPath() const;
    bool writeEntry(const QByteArray& contents) const;

    QString m_executable;
    QString m_configHome;
    QStringList m_systemConfigDirs;
};

} // namespace orvik::platform
