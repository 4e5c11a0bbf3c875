/*
 * Offers the running-indicator style as a row of choice tiles. The fixed styles array maps tile
 * indices to styles both ways: the getter adapter turns the current style into its index, or -1
 * when it is not in the array, and the setter adapter turns a picked index back into a style. Each
 * tile paints a miniature on a dark rounded frame: the indicator drawn in m_color at the centre,
 * plus a prohibition symbol for none. setColor repaints every miniature with the new colour.
 */
#include "settings/pages/appearance/IndicatorStylePicker.h"

#include "dock/look/RunningIndicator.h"
#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QPainter>

#include <array>

namespace orvik {

namespace {

// This order sets the tile order, and tile i is added in the same order below, so index i always
// means styles[i].
constexpr std::array<IndicatorStyle, 4> styles = {IndicatorStyle::dot, IndicatorStyle::line,
                                                  IndicatorStyle::glow, IndicatorStyle::none};

QString title(IndicatorStyle style)
{
    switch (style) {
    case IndicatorStyle::dot:
        return QStringLiteral("Dot");
    case IndicatorStyle::line:
        return QStringLiteral("Line");
    case IndicatorStyle::glow:
        return QStringLiteral("Glow");
    case IndicatorStyle::none:
        return QStringLiteral("None");
    }
    return {};
}

} // namespace

IndicatorStylePicker::IndicatorStylePicker(std::function<IndicatorStyle()> get,
                                           std::function<void(IndicatorStyle)> set, const QColor& color,
                                           QWidget* parent)
    : ChoiceTileRow(
          [get] {
              const IndicatorStyle current = get();
              for (int i = 0; i < int(styles.size()); ++i) {
                  if (styles.at(i) == current)
                      return i;
              }
              // -1 stands for no matching tile.
              return -1;
          },
          [set](int index) { set(styles.at(index)); }, parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("IndicatorStylePicker"));
    for (IndicatorStyle style : styles) {
        ChoiceTile::Look look;
        look.miniatureHeight = miniatureHeight;
        // The painter reads m_color when it runs, not when it is created, so refreshMiniature
        // after setColor draws with the new colour.
        addTile(title(style), look, [this, style](QPainter& painter, const QRectF& frame) {
            painter.fillPath(ContinuousRoundedRect::path(frame, 8), QColor(0, 0, 0, 191));
            const QSizeF size = RunningIndicator::size(style, false);
            // A style for which RunningIndicator reports an empty size gets no mark.
            if (!size.isEmpty()) {
                QRectF mark(QPointF(), size);
                mark.moveCenter(frame.center());
                RunningIndicator::paint(painter, mark, style, m_color);
            }
            // The none tile also gets a half-transparent prohibition symbol, centred the same way
            // as the mark.
            if (style == IndicatorStyle::none) {
                const int side = 14;
                const QPixmap sign =
                    platform::Symbols::pixmap(QStringLiteral("nosign"), side, SettingsStyle::white(0.5),
                                              painter.device()->devicePixelRatioF());
                painter.drawPixmap(QPointF(frame.center().x() - side / 2.0, frame.center().y() - side / 2.0),
                                   sign);
            }
        });
    }
}

void IndicatorStylePicker::setColor(const QColor& color)
{
    // An unchanged colour returns early and triggers no repaint.
    if (color == m_color)
        return;
    m_color = color;
    for (ChoiceTile* tile : tiles())
        tile->refreshMiniature();
}

} // namespace orvik
