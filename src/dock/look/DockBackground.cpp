#include "dock/look/DockBackground.h"

#include "dock/look/VisualEffectBlur.h"
#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockColors.h"
#include "painting/ScaledPixmap.h"

#include <QCache>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// A continuous corner reaches this many radii along each edge.
constexpr double cornerExtent = 1.52866483;

// What a plate's slices are drawn from.
struct PlateKey {
    int style = 0;
    quint64 tint = 0;
    double borderWidth = 0;
    quint64 borderColor = 0;
    double radius = 0;
    bool vertical = false;
    bool isPreview = false;
    double scale = 1;
    double fraction = 0;
    double crossLength = 0;
    int cap = 0;
    bool operator==(const PlateKey&) const = default;
};

size_t qHash(const PlateKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.style, key.tint, key.borderWidth, key.borderColor, key.radius, key.vertical,
                      key.isPreview, key.scale, key.fraction, key.crossLength, key.cap);
}

QCache<PlateKey, QPixmap>& plateCache()
{
    // A handful of plates: the dock's, the preview's, a theme being tried.
    static QCache<PlateKey, QPixmap> plates(1024 * 1024);
    return plates;
}

// The fill, border and shadow are the same at every point along the middle of the dock.
bool isUniformAlong(const DockSettings& settings, bool vertical)
{
    return settings.backgroundStyle == BackgroundStyle::solid ||
           (settings.backgroundStyle == BackgroundStyle::glass && !vertical);
}

// The fill and the border, without the shadow.
void paintBody(QPainter& painter, const QRectF& plate, const QPainterPath& shape, double radius,
               const DockSettings& settings, bool vertical, bool isPreview)
{
    painter.setPen(Qt::NoPen);
    switch (settings.backgroundStyle) {
    case BackgroundStyle::glass: {
        // The material, then the tint over it: behind the window on the desktop, within the
        // window in the settings window's preview.
        VisualEffectBlur::paint(painter, shape,
                                isPreview ? VisualEffectBlur::BlendingMode::withinWindow
                                          : VisualEffectBlur::BlendingMode::behindWindow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(settings.tint));
        painter.drawPath(shape);
        break;
    }
    case BackgroundStyle::solid:
        painter.setBrush(toQColor(settings.tint));
        painter.drawPath(shape);
        break;
    case BackgroundStyle::gradient: {
        // Leading to trailing on a horizontal dock, top to bottom on a vertical one.
        QLinearGradient gradient(plate.topLeft(), vertical ? plate.bottomLeft() : plate.topRight());
        gradient.setColorAt(0.0, toQColor(settings.tint));
        gradient.setColorAt(1.0, toQColor(settings.gradientEnd));
        painter.setBrush(gradient);
        painter.drawPath(shape);
        break;
    }
    }

    // The border lies inside the edge: the ring between the shape and the shape inset by the
    // width, so the plate's outer size is the same with or without a border.
    const double borderWidth = settings.borderWidth;
    if (std::isfinite(borderWidth) && borderWidth > 0.0) {
        const double inset = std::min(borderWidth, std::min(plate.width(), plate.height()) / 2.0);
        const QRectF inner = plate.adjusted(inset, inset, -inset, -inset);
        QPainterPath ring = shape;
        if (!inner.isEmpty()) {
            ring.addPath(ContinuousRoundedRect::path(inner, std::max(radius - inset, 0.0)));
        }
        ring.setFillRule(Qt::OddEvenFill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(settings.borderColor));
        painter.drawPath(ring);
    }
}

// Draws the plate from three cached slices (the two rounded ends and one stretch of the
// middle) when the fill does not change along the dock, so a plate that grows and shrinks with
// the magnified row is rasterised once instead of every frame. The ends are snapped to whole
// device pixels along the dock; across it the plate keeps its exact place. False when the plate
// has to be drawn outright.
bool paintSliced(QPainter& painter, const QRectF& plate, double radius, const DockSettings& settings,
                 bool vertical, bool isPreview)
{
    const bool uniform = isUniformAlong(settings, vertical);
    const QTransform world = painter.worldTransform();
    if (!uniform || world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0)
        return false;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The plate in device pixels.
    const QRectF device(QPointF(world.map(plate.topLeft())) * dpr,
                        QPointF(world.map(plate.bottomRight())) * dpr);
    const double scale = world.m11() * dpr;
    if (!std::isfinite(radius) || std::abs(world.m22() - world.m11()) > 1e-9)
        return false;
    const double crossStart = vertical ? device.left() : device.top();
    const double crossLength = vertical ? device.width() : device.height();
    const int mainStart = static_cast<int>(std::lround(vertical ? device.top() : device.left()));
    const int mainEnd = static_cast<int>(std::lround(vertical ? device.bottom() : device.right()));
    const double clampedRadius = std::clamp(radius, 0.0, std::min(plate.width(), plate.height()) / 2.0);
    const int cap = static_cast<int>(std::ceil(clampedRadius * cornerExtent * scale)) + 2;
    constexpr int middle = 4;
    if (mainEnd - mainStart < 2 * cap + middle || crossLength <= 0)
        return false;

    // Across the dock the plate keeps its sub-pixel place: an eighth of a pixel is as fine as
    // antialiasing shows.
    const double crossFloor = std::floor(crossStart);
    const double fraction = std::round((crossStart - crossFloor) * 8) / 8;
    const int crossPixels = static_cast<int>(std::ceil(fraction + crossLength));
    const int mainPixels = 2 * cap + middle;
    const PlateKey key{static_cast<int>(settings.backgroundStyle),
                       toQColor(settings.tint).rgba64().operator quint64(),
                       settings.borderWidth,
                       toQColor(settings.borderColor).rgba64().operator quint64(),
                       clampedRadius,
                       vertical,
                       isPreview,
                       scale,
                       fraction,
                       crossLength,
                       cap};
    QPixmap* slices = plateCache().object(key);
    if (!slices) {
        const QSize size = vertical ? QSize(crossPixels, mainPixels) : QSize(mainPixels, crossPixels);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            const double across = fraction / scale;
            const QRectF local = vertical ? QRectF(across, 0, crossLength / scale, mainPixels / scale)
                                          : QRectF(0, across, mainPixels / scale, crossLength / scale);
            paintBody(p, local, ContinuousRoundedRect::path(local, radius), radius, settings, vertical,
                      isPreview);
        }
        slices = new QPixmap(QPixmap::fromImage(image));
        if (!plateCache().insert(key, slices, size.width() * size.height() * 4))
            return false;
    }
    const QPixmap pixmap = *slices;

    // Drawn in device pixels, one to one.
    painter.save();
    painter.resetTransform();
    const auto toLogical = [dpr](double main0, double main1, double cross0, double cross1, bool vert) {
        return vert ? QRectF(QPointF(cross0, main0) / dpr, QPointF(cross1, main1) / dpr)
                    : QRectF(QPointF(main0, cross0) / dpr, QPointF(main1, cross1) / dpr);
    };
    const auto sourceRect = [vertical, crossPixels](double main0, double main1) {
        return vertical ? QRectF(0, main0, crossPixels, main1 - main0)
                        : QRectF(main0, 0, main1 - main0, crossPixels);
    };
    const double top = crossFloor;
    const double bottom = crossFloor + crossPixels;
    drawScaledPixmap(painter, toLogical(mainStart, mainStart + cap, top, bottom, vertical), pixmap,
                     sourceRect(0, cap));
    // The middle is the same all along: one column (or row) stretched, without filtering.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    drawScaledPixmap(painter, toLogical(mainStart + cap, mainEnd - cap, top, bottom, vertical), pixmap,
                     sourceRect(cap + middle / 2, cap + middle / 2 + 1));
    drawScaledPixmap(painter, toLogical(mainEnd - cap, mainEnd, top, bottom, vertical), pixmap,
                     sourceRect(cap + middle, mainPixels));
    painter.restore();
    return true;
}

} // namespace

double DockBackground::shadowReach()
{
    return 3.0 * shadowRadius / 2.0 + std::abs(shadowOffsetY) + 1.0;
}

QRegion DockBackground::changedArea(const QRectF& before, const QRectF& after, const DockSettings& settings,
                                    bool vertical, std::optional<double> cornerRadius)
{
    if (before == after)
        return {};
    const double shadow = shadowReach() + 1;
    const auto whole = [shadow](const QRectF& plate) {
        return plate.isEmpty() ? QRegion()
                               : QRegion(plate.adjusted(-shadow, -shadow, shadow, shadow).toAlignedRect());
    };
    const double radius = cornerRadius.value_or(settings.cornerRadius);
    const double extent = std::max(ContinuousRoundedRect::cornerExtent(before, radius),
                                   ContinuousRoundedRect::cornerExtent(after, radius));
    const bool sameAcross = vertical ? before.left() == after.left() && before.right() == after.right()
                                     : before.top() == after.top() && before.bottom() == after.bottom();
    // A short plate's shadow is not stretched but drawn whole.
    const double shortest = 2 * (extent + shadow) + 4;
    const auto length = [vertical](const QRectF& plate) { return vertical ? plate.height() : plate.width(); };
    if (!isUniformAlong(settings, vertical) || !sameAcross || before.isEmpty() || after.isEmpty() ||
        !std::isfinite(extent) || length(before) < shortest || length(after) < shortest ||
        ContinuousRoundedRect::effectiveRadius(before, radius) !=
            ContinuousRoundedRect::effectiveRadius(after, radius))
        return whole(before) + whole(after);
    // An end reaches outwards as far as the shadow, inwards as far as its corner (the sliced
    // fill snaps it to a whole pixel) and the shadow's corner slice, which holds its blur too.
    const double inwards = extent + shadow + 3;
    const double crossStart = (vertical ? before.left() : before.top()) - shadow;
    const double crossEnd = (vertical ? before.right() : before.bottom()) + shadow;
    const auto span = [&](double a, double b, double outwards, double in) {
        const double from = std::min(a, b) - outwards;
        const double to = std::max(a, b) + in;
        const QRectF area = vertical ? QRectF(QPointF(crossStart, from), QPointF(crossEnd, to))
                                     : QRectF(QPointF(from, crossStart), QPointF(to, crossEnd));
        return QRegion(area.toAlignedRect());
    };
    const double startBefore = vertical ? before.top() : before.left();
    const double startAfter = vertical ? after.top() : after.left();
    const double endBefore = vertical ? before.bottom() : before.right();
    const double endAfter = vertical ? after.bottom() : after.right();
    QRegion area;
    if (startBefore != startAfter)
        area += span(startBefore, startAfter, shadow, inwards);
    if (endBefore != endAfter)
        area += span(endBefore, endAfter, inwards, shadow);
    return area;
}

void DockBackground::paint(QPainter& painter, const QRectF& plate, const DockSettings& settings,
                           bool vertical, bool isPreview, std::optional<double> cornerRadius)
{
    if (plate.isEmpty()) {
        return;
    }
    const double radius = cornerRadius.value_or(settings.cornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The shadow goes first, below the fill. With the shadow off nothing is drawn, but the
    // plate keeps its place: the layout never depends on it.
    if (settings.shadow) {
        BlurredShadow::drawRoundedRect(painter, plate, radius, withOpacity(Qt::black, shadowOpacity),
                                       shadowRadius, QPointF(0, shadowOffsetY));
    }

    if (!paintSliced(painter, plate, radius, settings, vertical, isPreview)) {
        paintBody(painter, plate, ContinuousRoundedRect::path(plate, radius), radius, settings, vertical,
                  isPreview);
    }
    painter.restore();
}

} // namespace orvik
