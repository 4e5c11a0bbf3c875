#pragma once

namespace orvik::platform {

// Makes themed icon lookups work on any desktop and headless: keeps the user's theme, adds
// Adwaita as the fallback theme (hicolor is always searched last) and /usr/share/pixmaps for
// unthemed icon names. Idempotent; call after the QGuiApplication exists.
void ensureIconThemeFallbacks();

} // namespace orvik::platform
