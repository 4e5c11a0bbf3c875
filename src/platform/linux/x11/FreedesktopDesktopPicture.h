#pragma once

#include "platform/linux/x11/DesktopPicture.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvik::platform {

// The desktop picture as the desktop publishes it, first source that answers:
// 1. the root window's background pixmap ("_XROOTPMAP_ID", else "ESETROOT_PMAP_ID"), which
//    feh, nitrogen, xfdesktop and most X11 desktops set: exactly what is on screen, cropped to
//    the first screen;
// 2. the GNOME background setting ("org.gnome.desktop.background" "picture-uri", or
//    "picture-uri-dark" when the colour scheme prefers dark), a local file only.
// Anything else (no display, no schema, a remote URI, an unreadable or huge file) gives none.
class FreedesktopDesktopPicture final : public DesktopPicture {
public:
    // The largest picture read, in pixels a side; bigger files are read scaled down.
    static constexpr int maximumSide = 8192;

    QImage picture() override;

    // The root window's background pixmap on `displayName` ($DISPLAY when empty), or none.
    static QImage rootPixmap(const QByteArray& displayName = {});
    // The local file the GNOME setting names, or none.
    static std::optional<QString> settingFile();
    // A file URI's local path when it is one (file://, no host or "localhost"), else none.
    static std::optional<QString> localPath(const QString& uri);
    // Reads an image file, bounded to maximumSide.
    static QImage readImage(const QString& path);
};

} // namespace orvik::platform
