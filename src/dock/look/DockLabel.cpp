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
    // The width the text is elided to; unbounded for its natural size.
    double width = DockLabel::unbounded;
    bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.dpi, key.pixelRatio, key.width);
}

// Measured once per title, width and screen density: a hovered label is placed on every frame
// of a sweep, and shaping its text each time costs more than drawing it from its cache. What a
// few hundred titles measure is kept; a new application font measures them anew.
struct Measures {
    QFont appFont;
    QHash<MeasureKey, QSizeF> sizes;
    QHash<MeasureKey, QString> elided;

    static Measures& current()
    {
        static Measures measures;
        const QFont appFont = QGuiApplication::font();
        if (!(appFont == measures.appFont) || measures.sizes.size() + measures.elided.size() > 512) {
            measures.sizes.clear();
            measures.elided.clear();
            measures.appFont = appFont;
        }
        return measures;
    }
};

MeasureKey keyFor(const QString& title, const QPaintDevice* device, double width = DockLabel::unbounded)
{
    return {title, device ? device->logicalDpiY() : 0, device ? device->devicePixelRatioF() : 0, width};
}

QFontMetricsF metricsFor(const QPaintDevice* device)
{
    const QFont font = dockFont(DockLabel::fontSize, QFont::Medium, device);
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

} // namespace

QSizeF DockLabel::size(const QString& title, const QPaintDevice* device, double maxWidth)
{
    Measures& measures = Measures::current();
    const MeasureKey key = keyFor(title, device);
    auto known = measures.sizes.constFind(key);
    if (known == measures.sizes.constEnd()) {
        const QFontMetricsF metrics = metricsFor(device);
        known = measures.sizes.insert(
            key, QSizeF(std::ceil(metrics.horizontalAdvance(title)) + 2 * horizontalPadding,
                        std::ceil(metrics.height()) + 2 * verticalPadding));
    }
    const QSizeF natural = known.value();
    if (natural.width() <= maxWidth)
        return natural;
    return {std::max(std::floor(maxWidth), 2 * horizontalPadding), natural.height()};
}

QString DockLabel::shownText(const QString& title, double width, const QPaintDevice* device)
{
    if (size(title, device).width() <= width)
        return title;
    Measures& measures = Measures::current();
    const MeasureKey key = keyFor(title, device, width);
    if (const auto known = measures.elided.constFind(key); known != measures.elided.constEnd())
        return known.value();
    const QString shown =
        metricsFor(device).elidedText(title, Qt::ElideRight, std::max(width - 2 * horizontalPadding, 0.0));
    measures.elided.insert(key, shown);
    return shown;
}

QRectF DockLabel::frameFor(const QRectF& tile, const QString& title, DockPosition position,
                           const QPaintDevice* device, double maxWidth)
{
    const QSizeF s = size(title, device, maxWidth);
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
    const QString text = shownText(title, frame.width(), painter.device());
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    const QSizeF size = frame.size();
    // The capsule's border is centred on its edge: half a pixel reaches outside.
    DecorationCache::draw(
        painter, frame, 1.0,
        QStringLiteral("label|%1|%2x%3")
            .arg(text, QString::number(size.width()), QString::number(size.height())),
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
                       Qt::AlignCenter | Qt::TextSingleLine, text);
        });
    painter.restore();
}

} // namespace orvik
