#pragma once

#include "platform/linux/x11/DesktopPicture.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace orvik::platform {

// The desktop picture as the desktop publishes it, first source that answers:
// 1. the root window's background pixmap ("_XROOTPMAP_ID", else "ESETROOT_PMAP_ID"), which
//    feh, nitrogen, xfdesktop and most X11 desktops set: exactly what is on screen, cropped to
//    the first screen;
// 2. the GNOME background setting ("org.gnome.desktop.background" "picture-uri", or
//    "picture-uri-dark" when the colour scheme prefers dark), a local file only.
// Anything else (no display, no schema, a remote URI, an unreadable file or one beyond the budget
// of a picture from outside) gives none. The server is asked on a picture worker; the file is
// read as the pictures of icons that are files are, through FileWork (it may lie on a mount that
// stops answering), and decoded on a picture worker at the size asked for.
class FreedesktopDesktopPicture final : public DesktopPicture {
public:
    // The largest part of the root pixmap read, in pixels a side.
    static constexpr int maximumSide = 8192;

    // Where the GNOME setting's file is found: settingFile(), unless a test says otherwise.
    using SettingFile = std::function<std::optional<QString>()>;
    explicit FreedesktopDesktopPicture(SettingFile settingFile = &FreedesktopDesktopPicture::settingFile);

    void read(QSize fitInto, QObject* context, Done done) override;

    // The root window's background pixmap on `displayName` ($DISPLAY when empty), the part of it
    // in `screen` (device pixels) when that is not empty, or none. Any thread: it asks the server
    // over a connection of its own.
    static QImage rootPixmap(const QRect& screen = {}, const QByteArray& displayName = {});
    // The first screen's area in device pixels; empty when no screen is known. GUI thread only.
    static QRect firstScreen();
    // The local file the GNOME setting names, or none.
    static std::optional<QString> settingFile();
    // A file URI's local path when it is one (file://, no host or "localhost"), else none.
    static std::optional<QString> localPath(const QString& uri);
    // The picture in the file at `path`, fitted into `fitInto`, handed on as read() hands it.
    static void readFile(const QString& path, QSize fitInto, QObject* context, Done done);

private:
    SettingFile m_settingFile;
};

} // namespace orvik::platform
