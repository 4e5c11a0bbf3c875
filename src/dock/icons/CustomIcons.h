#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvik {

class DockStore;

// The one rule for the image a user chooses as an app's custom icon, which the item options
// popover, the settings window's item rows and its icons page all follow: their open panels offer
// the formats the dock draws, and a chosen file is taken only when the dock draws it (a local
// regular file of such a format, within the pictures' budget). Anything else is refused with the
// beep a failed copy gives, so no icon is accepted and then never drawn.
struct CustomIcons {
    // The open panel's filter: every format the dock draws.
    static QStringList nameFilters();
    // Whether `bytes`, the content of the file at `path`, may become a custom icon: a picture the
    // dock draws. It decodes what it must to tell: asked on a worker.
    static bool isAcceptable(const QString& path, const QByteArray& bytes);
    // Takes `image` as the custom icon of `key` in `store` once it has been read and found
    // acceptable, or beeps: the file is read and checked away from the GUI thread (it may lie on a
    // mount that stops answering), so the answer comes later.
    static void take(DockStore& store, const QString& key, const QUrl& image);
};

} // namespace orvik
