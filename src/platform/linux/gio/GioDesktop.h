#pragma once

namespace orvik::platform {

// Makes the desktop's own app catalogue (the .desktop files, read through GIO) and favourites
// (GNOME Shell's, through GSettings) what AppCatalog::shared() and DesktopFavorites::shared()
// hand out, each made when first asked for. Called once, before either is asked.
void useGioDesktop();

} // namespace orvik::platform
