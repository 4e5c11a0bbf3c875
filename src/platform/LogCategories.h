#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's logging categories, one for each part that has something to say, so that
// QT_LOGGING_RULES can turn up one part without the others ("orvik.platform.info=true").
// Warnings, which say what failed, are on by default; information messages are off. There are
// no debug messages.
namespace orvik {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // "orvik.platform"
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // "orvik.store": the dock's records, settings and profiles
Q_DECLARE_LOGGING_CATEGORY(lcSystem)   // "orvik.system"

// Keeps what Qt's image readers and SVG renderer say ("qt.gui.imageio", "qt.svg": a picture too
// large, a broken one, an element they do not know) off standard error: the pictures come from
// files the dock does not own, and one that cannot be drawn shows the generic icon instead.
// Logging rules that name those categories (QT_LOGGING_RULES) still decide for them.
void keepPictureReadersQuiet();

// True the first time `failure` is passed in this process, false ever after, so that a failure
// met on every poll or tick is reported once. `failure` names what failed and how
// ("org.freedesktop.Notifications org.freedesktop.DBus.Error.ServiceUnknown").
bool isFirstReport(const QString& failure);

} // namespace orvik
