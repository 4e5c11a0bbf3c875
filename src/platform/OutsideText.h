#pragma once

#include <QByteArray>
#include <QString>

namespace orvik::platform {

// Texts that other programs and files hand the dock to show (an app's name, a window's or a
// track's title, a device's, a place's or an event's name, a theme's or a profile's name) are cut
// to this many UTF-16 units where they are read: more than any place shows, and little enough to
// measure and elide within a frame. Each place that draws one still elides it to its own width.
inline constexpr qsizetype outsideTextLimit = 1024;

// `text` without its bidirectional controls (see withoutBidiControls()), cut to
// outsideTextLimit, never between the halves of a surrogate pair.
QString boundedText(QString text);
// UTF-8 `text` decoded and cut the same way; only as much is decoded as can be kept.
QString boundedText(const char* utf8);
QString boundedText(const QByteArray& utf8);

// `text` without the characters that take over the direction of what follows them: the
// embeddings, overrides and isolates and the characters that end them (U+202A to U+202E, U+2066
// to U+2069). A name that holds one could draw its characters in an order other than the one it
// is written in ("report", U+202E, "fdp.exe" shows as "reportexe.pdf") or turn the text around
// it. Letters of right-to-left scripts and the marks (U+200E, U+200F, U+061C) stay: like any
// letter, they never turn a run of another script around. Names read by boundedText() have been
// through it; file names, shown as they are on disk, go through it where they are drawn.
QString withoutBidiControls(QString text);
// `text` without its bidirectional controls, between a first-strong isolate and its end (U+2068,
// U+2069): for a name set into a sentence, whose right-to-left letters would otherwise take the
// punctuation and words beside it along.
QString isolatedText(const QString& text);

} // namespace orvik::platform
