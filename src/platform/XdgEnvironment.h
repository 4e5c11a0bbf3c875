#pragma once

#include <QByteArray>

#include <functional>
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

    // Leaves the data folders of XDG_DATA_DIRS (by default /usr/local/share and /usr/share) for
    // which `stalls` is true (they lie on a mount that may stop answering, or lead onto one) out
    // of the process's own environment, before anything reads them: Qt and GLib look into each
    // for icons, applications, content types and settings schemas, on whatever thread asks, and
    // a look at such a mount may wait for ever. Call in main(), while no other thread runs.
    static void leaveOutDataFolders(const std::function<bool(const QByteArray& folder)>& stalls);
    // What the programs the dock starts get as XDG_DATA_DIRS, when it is not what the dock reads:
    // the value it was started with, before leaveOutDataFolders() (empty: it was unset).
    static std::optional<QByteArray> dataFoldersForPrograms();
};

} // namespace orvik::platform
