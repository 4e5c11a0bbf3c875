/*
 * Builds the background-style picker as a ChoiceTileRow whose tiles stand, by position, for the
 * entries of backgroundStyles. The caller's get and set work in BackgroundStyle values; they are
 * wrapped here so the row deals only in tile indices. Each tile paints a rounded miniature of its
 * fill. The glass miniature paints the shared wallpaper, so the picker asks to be redrawn when
 * that picture arrives.
 */
#include "settings/pages/appearance/StylePicker.h"

#include "dock/look/VisualEffectBlur.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "settings/blocks/WallpaperBackground.h"
#include "settings/blocks/WallpaperPicture.h"
#include "widgets/tiles/StandardColor.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>

namespace orvik {

namespace {

// Tile order: tile i stands for backgroundStyles[i], so the getter's index search and the setter's
// lookup both depend on this order.
constexpr std::array<BackgroundStyle, 3> backgroundStyles = {BackgroundStyle::glass, BackgroundStyle::solid,
                                                   BackgroundStyle::gradient};

void paintFill(QPainter& painter, const QRectF& frame, BackgroundStyle style)
{
    // The clip keeps the wallpaper and blur of the glass case inside the rounded shape; the other
    // cases fill the same path.
    const QPainterPath shape = ContinuousRoundedRect::path(frame, StylePicker::miniatureRadius);
    painter.setClipPath(shape);
    switch (style) {
    case BackgroundStyle::glass:
        WallpaperBackground::paint(painter, frame);
        VisualEffectBlur::paint(painter, shape, VisualEffectBlur::BlendingMode::withinWindow);
        break;
    case BackgroundStyle::solid:
        painter.fillPath(shape, UIPalette::rgb(0.1, 0.1, 0.14));
        break;
    case BackgroundStyle::gradient: {
        // Horizontal sweep from left to right: orange at the left edge, pink in the middle, purple
        // at the right edge.
        QLinearGradient gradient(frame.topLeft(), frame.topRight());
        gradient.setColorAt(0, standardColor(StandardColor::orange));
        gradient.setColorAt(0.5, standardColor(StandardColor::pink));
        gradient.setColorAt(1, standardColor(StandardColor::purple));
        painter.fillPath(shape, gradient);
        break;
    }
    }
}

QString title(BackgroundStyle style)
{
    switch (style) {
    case BackgroundStyle::glass:
        return QStringLiteral("Glass (blur)");
    case BackgroundStyle::solid:
        return QStringLiteral("Solid");
    case BackgroundStyle::gradient:
        return QStringLiteral("Gradient");
    }
    // Reached only for a value outside the three cases, which gets an empty title.
    return {};
}

} // namespace

StylePicker::StylePicker(std::function<BackgroundStyle()> get, std::function<void(BackgroundStyle)> set,
                         QWidget* parent)
    : ChoiceTileRow(
          [get] {
              // Maps the stored style to its tile index, or -1 when it matches none of the three.
              const BackgroundStyle current = get();
              for (int i = 0; i < int(backgroundStyles.size()); ++i) {
                  if (backgroundStyles.at(i) == current)
                      return i;
              }
              return -1;
          },
          [set](int index) { set(backgroundStyles.at(index)); }, parent)
{
    setObjectName(QStringLiteral("StylePicker"));
    // The glass miniature draws the desktop picture.
    WallpaperPicture::shared().redrawOnArrival(this);
    // Tiles are added in backgroundStyles order so tile index and array index agree; each paint
    // lambda captures its style by value.
    for (BackgroundStyle style : backgroundStyles) {
        ChoiceTile::Look look;
        look.miniatureHeight = miniatureHeight;
        addTile(title(style), look,
                [style](QPainter& painter, const QRectF& frame) { paintFill(painter, frame, style); });
    }
}

} // namespace orvik
