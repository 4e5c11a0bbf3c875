#pragma once

#include <QStringList>

namespace orvik::platform {

// The apps the desktop itself keeps pinned in its own panel or dock (GNOME Shell's favourites),
// as desktop ids ("org.gnome.Nautilus.desktop") in the desktop's order. Tests script them.
class DesktopFavorites {
public:
    virtual ~DesktopFavorites() = default;

    // The favourites in order; empty when the desktop keeps none or has no such list.
    virtual QStringList desktopIds() = 0;

    // The process-wide list: the one installed with setShared(), else the desktop's own, made
    // on first use by the maker the backend registered at start-up (none when none was).
    static DesktopFavorites& shared();
    static void setShared(DesktopFavorites* favorites);
    using Maker = DesktopFavorites* (*)();
    static void setDesktopFavoritesMaker(Maker maker);
};

} // namespace orvik::platform
