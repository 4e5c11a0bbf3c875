#pragma once

namespace orvik::platform {

// Makes themed icon lookups work on any desktop and headless: keeps the user's theme, adds
// Adwaita as the fallback theme (hicolor is always searched last) and /usr/share/pixmaps for
// unthemed icon names. Idempotent; call after the QGuiApplication exists.
void ensureIconThemeFallbacks();

// Makes Qt read the icon themes and pixmaps folders again: icons (and theme folders) installed
// since are found at the next lookup.
void refreshIconThemes();

} // namespace orvik::platform
