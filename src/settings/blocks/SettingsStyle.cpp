/*
 * Holds the settings window's look. Fonts delegate to dockFont, the text colours are white at
 * fixed opacities, and darkPalette maps UIPalette's window, card and accent colours onto Qt's
 * roles. applyToApplication puts the Fusion style, that palette and a 13 px font on the whole
 * application. Each step runs only when the current value differs, so repeated calls are cheap.
 * applyDark does that first and then sets the palette on one window. The label helpers and the
 * focus-ring test serve the custom-painted widgets. applicationIcon returns the window icon or
 * paints a fallback emblem.
 */
#include "settings/blocks/SettingsStyle.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "painting/UIPalette.h"
#include "settings/blocks/FusionStyle.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace orvik {

QFont SettingsStyle::font(double pixelSize, QFont::Weight weight)
{
    return dockFont(pixelSize, weight);
}

QColor SettingsStyle::white(double opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, static_cast<float>(opacity));
}

QColor SettingsStyle::primary()
{
    return white(0.85);
}

QColor SettingsStyle::secondary()
{
    return white(0.55);
}

QColor SettingsStyle::tertiary()
{
    return white(0.25);
}

QPalette SettingsStyle::darkPalette()
{
    QPalette palette;
    const QColor window = UIPalette::windowBackground();
    const QColor base = UIPalette::cardBackground();
    const QColor text = QColor(235, 235, 240);
    const QColor disabledText = QColor(120, 120, 126);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    // Text fields (Base) draw darker than the card background; buttons draw lighter than it.
    palette.setColor(QPalette::Base, base.darker(115));
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base.lighter(130));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, base.lighter(180));
    palette.setColor(QPalette::Midlight, base.lighter(150));
    palette.setColor(QPalette::Mid, base.lighter(120));
    palette.setColor(QPalette::Dark, window.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, UIPalette::accent());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, UIPalette::accent());
    // Only these three text roles get a separate disabled colour; every other role uses the same
    // colour in all states.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

void SettingsStyle::applyToApplication()
{
    // A style set on one widget does not reach its children, and the desktop's style may draw
    // light controls whatever the palette says; Fusion follows the palette. The dock's own
    // windows paint themselves and do not care which style the application has.
    if (!qobject_cast<FusionStyle*>(QApplication::style()))
        QApplication::setStyle(new FusionStyle);
    // Menus, drop-down lists and dialogs are windows of their own: a palette set on the window
    // that opens them does not reach them, the application's does.
    const QPalette dark = darkPalette();
    // Comparing first avoids sending a palette change to every widget when nothing differs.
    if (QApplication::palette() != dark)
        QApplication::setPalette(dark);
    QFont readable = QApplication::font();
    // Only the pixel size is replaced; the application font's family and weight stay.
    if (readable.pixelSize() != readableTextSize) {
        readable.setPixelSize(readableTextSize);
        QApplication::setFont(readable);
    }
}

void SettingsStyle::applyDark(QWidget& window)
{
    applyToApplication();
    window.setPalette(darkPalette());
    // Auto-fill paints the palette's Window colour behind the window's children.
    window.setAutoFillBackground(true);
}

QLabel* SettingsStyle::label(const QString& text, double pixelSize, QFont::Weight weight, const QColor& color,
                             QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text keeps characters such as '<' literal, whatever the string holds.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font(pixelSize, weight));
    setLabelColor(*label, color);
    return label;
}

void SettingsStyle::setLabelColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    // Both roles are set, so the colour holds whether the style draws the label with WindowText or
    // with Text.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label.setPalette(palette);
}

bool SettingsStyle::showsFocusRing(const QWidget& widget)
{
    // A focus change by mouse click, or the first control taking focus on opening, does not count
    // as keyboard movement, so no ring is shown then.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QPixmap SettingsStyle::applicationIcon(int side, qreal devicePixelRatio)
{
    const QIcon windowIcon = QApplication::windowIcon();
    // An icon that reports no available sizes also falls through to the drawn emblem.
    if (!windowIcon.isNull() && !windowIcon.availableSizes().isEmpty())
        return windowIcon.pixmap(QSize(side, side), devicePixelRatio);

    // The pixmap is sized in device pixels and tagged with the ratio, so painting stays in logical
    // units. Example: side 32 at ratio 2 gives a 64 × 64 pixmap.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(1, 1, side - 2, side - 2);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, UIPalette::accent().lighter(125));
    fill.setColorAt(1, UIPalette::accent().darker(160));
    painter.fillPath(ContinuousRoundedRect::path(bounds, side * 0.23), fill);
    // The emblem is laid out on a 46-unit grid. Example: at side 46 the unit is 1, so the plate
    // runs from x 7, 32 wide and 11 high, with its top at 45 − 17 = 28.
    const double unit = side / 46.0;
    const QRectF plate(bounds.left() + 6 * unit, bounds.bottom() - 17 * unit, bounds.width() - 12 * unit,
                       11 * unit);
    painter.fillPath(ContinuousRoundedRect::path(plate, 4 * unit), QColor(255, 255, 255, 90));
    const double tile = 7 * unit;
    const double gap = 3 * unit;
    // Centres the three tiles and two gaps. Example: at side 46 the group is 27 wide, so it starts
    // at 23 − 13.5 = 9.5.
    const double start = plate.center().x() - (3 * tile + 2 * gap) / 2.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF square(start + i * (tile + gap), plate.top() + 2 * unit, tile, tile);
        painter.fillPath(ContinuousRoundedRect::path(square, 2 * unit), QColor(255, 255, 255, 235));
    }
    return pixmap;
}

} // namespace orvik
