#pragma once

#include <QByteArray>

#include <optional>

namespace orvik::platform {

// The XDG base-directory variables as their rules read them: a relative path is invalid and is
// to be ignored. Qt and GLib take one as it stands, relative to whatever folder the program was
// started from, so the settings would be found in one folder and missed from another.
struct XdgEnvironment {
    // What a variable should hold instead of `value`: none for a relative path (the variable is
    // then unset, so its default applies); for a list (`isList`), its absolute entries alone, or
    // none when no entry is left.
    static std::optional<QByteArray> absolutePart(const QByteArray& value, bool isList);

    // Applies absolutePart() to the process's own XDG_CONFIG_HOME, XDG_DATA_HOME,
    // XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR, XDG_DATA_DIRS and XDG_CONFIG_DIRS, before
    // anything reads them (and so for the programs the dock starts too); a relative runtime
    // folder gives way to /run/user/<uid> when that is the user's own. Call first in main(),
    // while no other thread runs.
    static void ignoreRelativePaths();
};

} // namespace orvik::platform
