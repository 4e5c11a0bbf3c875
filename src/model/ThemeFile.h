#pragma once

#include "model/DockTheme.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik {

// The theme file exchanged between users: one DockTheme as pretty-printed JSON with sorted
// keys, extension "orviktheme". The earlier app's "halvotheme" files and plain JSON files with
// the same content are read too.
//
// A theme file is outside input: a decoded theme must hold only finite numbers, and its numbers
// are clamped to the ranges the settings window offers, so that a hostile file cannot make the
// dock vanish, fill the screen or divide by zero.
class ThemeFile {
public:
    static inline const QString fileExtension = QStringLiteral("orviktheme");
    static inline const QString earlierFileExtension = QStringLiteral("halvotheme");

    // Name filters of the open panel (theme files, earlier theme files and JSON) and of the
    // save panel (theme files only).
    static QStringList openNameFilters();
    static QStringList saveNameFilters();

    // Pretty-printed JSON with the keys sorted, colours included.
    static QByteArray encode(const DockTheme& theme);
    // The theme in `data`, with its numbers clamped; none when the data is no theme (a missing
    // key, a wrong type, a number that is not finite).
    static std::optional<DockTheme> decode(const QByteArray& data);

    // Whether every number of the theme is finite.
    static bool isFinite(const DockTheme& theme);
    // The theme with every number moved into the range its setting offers.
    static DockTheme clamped(DockTheme theme);

    // The file name an export proposes: the theme's name made safe as a single file name
    // ("/" and NUL become "-", as do leading dots), then ".orviktheme".
    static QString proposedFileName(const QString& themeName);
};

} // namespace orvik
