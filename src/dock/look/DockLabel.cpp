#include "dock/look/DockLabel.h"

#include "dock/look/DecorationCache.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace orvik {

namespace {

struct MeasureKey {
    QString title;
    int dpi = 0;
    double pixelRatio = 0;
    bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.dpi, key.pixelRatio);
}

} // namespace

QSizeF DockLabel::size(const QString& title, const QPaintDevice* device)
{
    // Measured once per title and screen density: a hovered label is placed on every frame of
    // a sweep, and shaping its text each time costs more than drawing it from its cache. The
    // sizes of a few hundred titles are kept; a new application font measures them anew.
    struct Sizes {
        QFont appFont;
        QHash<MeasureKey, QSizeF> byTitle;
    };
    static Sizes sizes;
    const QFont appFont = QGuiApplication::font();
    if (!(appFont == sizes.appFont) || sizes.byTitle.size() > 512) {
        sizes.byTitle.clear();
        sizes.appFont = appFont;
    }
    const MeasureKey key{title, device ? device->logicalDpiY() : 0, device ? device->devicePixelRatioF() : 0};
    const auto known = sizes.byTitle.constFind(key);
    if (known != sizes.byTitle.constEnd())
        return known.value();
    const QFont font = dockFont(fontSize, QFont::Medium, device);
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const QSizeF measured(std::ceil(metrics.horizontalAdvance(title)) + 2 * horizontalPadding,
                          std::ceil(metrics.height()) + 2 * verticalPadding);
    sizes.byTitle.insert(key, measured);
    return measured;
}

QRectF DockLabel::frameFor(const QRectF& tile, const QString& title, DockPosition position,
                           const QPaintDevice* device)
{
    const QSizeF s = size(title, device);
    switch (position) {
    case DockPosition::left:
        return {tile.left() + tile.width() + sideGap, tile.center().y() - s.height() / 2, s.width(),
                s.height()};
    case DockPosition::right:
        return {tile.left() - sideGap - s.width(), tile.center().y() - s.height() / 2, s.width(), s.height()};
    case DockPosition::bottom:
        break;
    }
    return {tile.center().x() - s.width() / 2, tile.top() - bottomGap, s.width(), s.height()};
}

void DockLabel::paint(QPainter& painter, const QRectF& frame, const QString& title, double opacity)
{
    if (frame.isEmpty() || !(opacity > 0.0)) {
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    const QSizeF size = frame.size();
    // The capsule's border is centred on its edge: half a pixel reaches outside.
    DecorationCache::draw(
        painter, frame, 1.0, QStringLiteral("label|%1|%2x%3").arg(title).arg(size.width()).arg(size.height()),
        [&](QPainter& p) {
            const QRectF box(QPointF(0, 0), size);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            const QPainterPath capsule = ContinuousRoundedRect::capsule(box);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(0, 0, 0, 0.7f));
            p.drawPath(capsule);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1.0));
            p.drawPath(capsule);
            p.setFont(dockFont(fontSize, QFont::Medium, p.device()));
            p.setPen(Qt::white);
            p.drawText(box.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                       Qt::AlignCenter | Qt::TextSingleLine, title);
        });
    painter.restore();
}

} // namespace orvik
