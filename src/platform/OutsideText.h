#pragma once

#include <QByteArray>
#include <QString>

namespace orvik::platform {

// Texts that other programs and files hand the dock to show (an app's name, a window's or a
// track's title, a device's, a place's or an event's name, a theme's or a profile's name) are cut
// to this many UTF-16 units where they are read: more than any place shows, and little enough to
// measure and elide within a frame. Each place that draws one still elides it to its own width.
inline constexpr qsizetype outsideTextLimit = 1024;

// `text` cut to outsideTextLimit, never between the halves of a surrogate pair.
QString boundedText(QString text);
// UTF-8 `text` decoded and cut the same way; only as much is decoded as can be kept.
QString boundedText(const char* utf8);
QString boundedText(const QByteArray& utf8);

} // namespace orvik::platform
