#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace orvik {

// The settings window's type and text colours. Sizes are device-independent pixels (the
// window is laid out in them at a fixed 940 × 720), weights the explicit ones each control
// asks for, and the three text styles are white at falling opacities on the dark window.
struct SettingsStyle {
    static QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);

    static QColor primary();   // white at 85 %
    static QColor secondary(); // white at 55 %
    static QColor tertiary();  // white at 25 %
    static QColor white(double opacity);

    // The dark palette of the whole window: its controls (sliders, combo boxes, text fields)
    // draw light on dark with the accent as highlight.
    static QPalette darkPalette();
    // Puts the dark palette and the Fusion style on `window`'s subtree and the dark palette's
    // background behind it, and makes the application dark (applyToApplication).
    static void applyDark(QWidget& window);
    // Makes every window the application opens from its own widgets dark and readable like the
    // settings window: menus, drop-down lists, dialogs, file panels and tool tips take the
    // Fusion style, the dark palette and a text size of `readableTextSize`. The dock's own
    // windows paint themselves and are not changed.
    static void applyToApplication();
    static constexpr int readableTextSize = 13;

    // A plain-text label (outside text is never read as markup) in one font and colour.
    static QLabel* label(const QString& text, double pixelSize, QFont::Weight weight, const QColor& color,
                         QWidget* parent = nullptr);
    static void setLabelColor(QLabel& label, const QColor& color);

    // Whether `widget` shows its focus ring: it has the focus and the focus moved by keyboard
    // (a window's first control takes the focus on opening without asking for a ring).
    static bool showsFocusRing(const QWidget& widget);

    // The application's icon at `side` pixels: the window icon when the program has one, else
    // a drawn emblem (a dock plate with three tiles on the accent).
    static QPixmap applicationIcon(int side, qreal devicePixelRatio = 1.0);
};

} // namespace orvik
