/*
 * Draws one widget tile around a TileContent it owns, and passes the content the host's hit tests,
 * clicks and tooltips. Every entry point rebuilds a TileLayout from the host's frame, the params
 * and the settings, so the content always sees the same box and radius. The still pass fills the
 * rounded box, paints the content clipped to it and strokes the rim. The live pass paints only the
 * content's live layer, clipped to the box's rectangle. The content's changed and liveChanged
 * signals become this painter's two repaint signals.
 */
#include "widgets/tiles/WidgetTile.h"

#include "model/DockGeometry.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockColors.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvik {

WidgetTile::WidgetTile(WidgetKind kind, std::unique_ptr<TileContent> content, QObject* parent)
    : WidgetTilePainter(parent)
    , m_kind(kind)
    , m_content(std::move(content))
{
    // Every method dereferences the content without a check, so a null content is caught here in
    // debug builds.
    Q_ASSERT(m_content);
    connect(m_content.get(), &TileContent::changed, this, &WidgetTilePainter::repaintNeeded);
    connect(m_content.get(), &TileContent::liveChanged, this, &WidgetTilePainter::liveRepaintNeeded);
}

WidgetTile::~WidgetTile() = default;

double WidgetTile::cornerRadius(double size, const DockSettings& settings)
{
    // With the shared icon shape the radius follows the 86% visible tile, the fraction capped at
    // half so opposite corners never overlap. For size 60 and fraction 0.2: 60·0.86·0.2 = 10.32.
    if (settings.customIconShape)
        return size * 0.86 * std::clamp(settings.iconCornerFraction, 0.0, 0.5);
    return size * 0.23;
}

double WidgetTile::inset(double size, const DockSettings& settings)
{
    // The shape's visible tile is 86% of the slot side, so the total margin is 14% of size, which
    // layout splits evenly over both sides. For size 60 the margin is 8.4.
    return settings.customIconShape ? size - size * 0.86 : 0;
}

QSizeF WidgetTile::tileSize(const WidgetTileParams& params, const DockSettings& settings)
{
    return DockGeometry::widgetSize(params.kind, params.size, params.widthScale, params.heightScale, settings,
                                    params.compact);
}

TileLayout WidgetTile::layout(const QRectF& frame, const WidgetTileParams& params,
                              const DockSettings& settings)
{
    TileLayout layout;
    layout.kind = params.kind;
    layout.size = params.size;
    layout.width = frame.width();
    layout.height = frame.height();
    layout.compact = params.compact;
    layout.frame = frame;
    // The inset is capped by the frame's sides, so a frame smaller than the margin still gives a
    // box that is not negative. An inset of 8.4 on a 60×60 frame shrinks it by 4.2 on each side,
    // to 51.6×51.6.
    const double d = std::min({inset(params.size, settings), frame.width(), frame.height()});
    layout.box = frame.adjusted(d / 2, d / 2, -d / 2, -d / 2);
    layout.radius = cornerRadius(params.size, settings);
    // The layout keeps only the settings' address, so it must not outlive the settings it was
    // built from.
    layout.settings = &settings;
    return layout;
}

void WidgetTile::paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                       const DockSettings& settings)
{
    paintStill(painter, frame, params, settings);
    paintLive(painter, frame, params, settings);
}

void WidgetTile::paintStill(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                            const DockSettings& settings)
{
    // An empty frame, or a size that is not positive, draws nothing; the negated test also catches
    // a NaN size.
    if (frame.isEmpty() || !(params.size > 0))
        return;
    const TileLayout tile = layout(frame, params, settings);
    const QPainterPath outline = ContinuousRoundedRect::path(tile.box, tile.radius);
    // The outer save undoes the antialiasing, pen and brush changes. The inner save drops the clip
    // and any state the content left before the rim is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(settings.widgetTileColor));
    painter.drawPath(outline);

    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    m_content->paint(painter, tile);
    painter.restore();

    // The rim lies inside the edge: a 1 pt line centred half a point in.
    const QRectF rim = tile.box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(TileDrawing::white(0.08), 1));
    // The rim's radius shrinks with its half-point inset, but never below zero.
    painter.drawPath(ContinuousRoundedRect::path(rim, std::max(tile.radius - 0.5, 0.0)));
    painter.restore();
}

void WidgetTile::paintLive(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                           const DockSettings& settings)
{
    if (frame.isEmpty() || !(params.size > 0) || !m_content->hasLiveLayer())
        return;
    const TileLayout tile = layout(frame, params, settings);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The box and not its rounded outline: a clip path is rasterised at every paint, and costs
    // as much as the clock's hands themselves.
    painter.setClipRect(tile.box, Qt::IntersectClip);
    m_content->paintLive(painter, tile);
    painter.restore();
}

QString WidgetTile::buttonAt(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                             const DockSettings& settings) const
{
    const TileLayout tile = layout(frame, params, settings);
    // Points in the slot's margin, outside the visible box, hit nothing, so the content only ever
    // sees points inside its box.
    if (!tile.box.contains(point))
        return {};
    return m_content->buttonAt(tile, point);
}

void WidgetTile::click(const QString& button, const WidgetTileParams&)
{
    m_content->click(button);
}

QString WidgetTile::toolTip(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                            const DockSettings& settings) const
{
    const TileLayout tile = layout(frame, params, settings);
    if (!tile.box.contains(point))
        return {};
    return m_content->toolTip(tile, point);
}

} // namespace orvik
