#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace orvik::platform {

// Named symbol images ("xmark.circle.fill", "folder", "arrow.up.arrow.down") as the dock and
// the settings window name them, drawn from the freedesktop icon theme's symbolic icons
// (Adwaita, SVG) and tinted with one colour. A name without a themed icon, or whose icon the
// theme lacks, gets a small drawn glyph, so a symbol never comes out blank.
class Symbols {
public:
    // The freedesktop symbolic icon for `symbol` ("window-close-symbolic"), or empty when the
    // table has none.
    static QString themeIconName(const QString& symbol);

    // True when the table names a themed icon and the current icon theme has it.
    static bool hasThemeIcon(const QString& symbol);

    // `symbol` at `pixelSize` device-independent pixels square, in `color`.
    static QPixmap pixmap(const QString& symbol, int pixelSize, const QColor& color,
                          qreal devicePixelRatio = 1.0);

    // The icon theme's own full-colour icon for `symbol` ("weather-clear" for "sun.max.fill") at
    // `pixelSize` device-independent pixels square, or a null pixmap when the theme has none in
    // colour: a theme that has only the symbolic one-colour icon, or none, gives nothing.
    static QPixmap themedColorPixmap(const QString& symbol, int pixelSize, qreal devicePixelRatio = 1.0);

    // `symbol` as an icon for buttons and menus, tinted for each state of `color`.
    static QIcon icon(const QString& symbol, const QColor& color);

    // Every symbol name the table knows.
    static QStringList knownSymbols();

    // Draws the built-in glyph for `symbol` into `rect` (device-independent pixels); used when no
    // themed icon exists.
    static void drawFallback(class QPainter& painter, const QRectF& rect, const QString& symbol,
                             const QColor& color);
};

} // namespace orvik::platform
