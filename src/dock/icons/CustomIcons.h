#pragma once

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
    // Whether `url` may become a custom icon: a local file the dock draws.
    static bool isAcceptable(const QUrl& url);
    // Takes `image` as the custom icon of `key` in `store`, or beeps; whether it was taken.
    static bool take(DockStore& store, const QString& key, const QUrl& image);
};

} // namespace orvik
