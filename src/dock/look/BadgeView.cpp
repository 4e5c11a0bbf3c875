#include "dock/look/BadgeView.h"

#include "dock/look/DecorationCache.h"
#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvik {

double BadgeView::fontPixelSize(double z)
{
    return std::max(0.2 * z, 9.0);
}

QFont BadgeView::font(double z, const QPaintDevice* device)
{
    return dockFont(fontPixelSize(z), QFont::Bold, device);
}

QSizeF BadgeView::size(const QString& text, double z, const QPaintDevice* device)
{
    const QFont f = font(z, device);
    const QFontMetricsF metrics = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
    const double minimum = 0.34 * z;
    const double width = metrics.horizontalAdvance(text) + 2.0 * 0.08 * z;
    return {std::clamp(width, minimum, std::max(minimum, maximumWidth(z))),
            std::max(metrics.height(), minimum)};
}

QString BadgeView::shownText(const QString& text, double z, double width, const QPaintDevice* device)
{
    const QFont f = font(z, device);
    const QFontMetricsF metrics = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
    const double room = std::max(width - 2.0 * 0.08 * z, 0.0);
    // A badge at its ideal size holds its text whole, whatever the rounding of the two sums.
    return metrics.horizontalAdvance(text) <= room + 0.5 ? text
                                                         : metrics.elidedText(text, Qt::ElideRight, room);
}

QRectF BadgeView::frameFor(const QRectF& icon, const QString& text, double s, const QPaintDevice* device)
{
    const QSizeF b = size(text, s, device);
    return {icon.right() - b.width() + 0.1 * s, icon.top() - 0.06 * s, b.width(), b.height()};
}

QColor BadgeView::fillColor()
{
    return QColor(255, 59, 48);
}

void BadgeView::paint(QPainter& painter, const QRectF& frame, const QString& text, double z)
{
    if (frame.isEmpty()) {
        return;
    }
    // Room for the shadow: three deviations of its blur plus its offset.
    constexpr double margin = 5.0;
    const QSizeF size = frame.size();
    const QString shown = shownText(text, z, size.width(), painter.device());
    const QString key =
        QStringLiteral("badge|%1|%2|%3x%4")
            .arg(shown, QString::number(z), QString::number(size.width()), QString::number(size.height()));
    DecorationCache::draw(painter, frame, margin, key, [&](QPainter& p) {
        const QRectF box(QPointF(0, 0), size);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double radius = std::min(box.width(), box.height()) / 2.0;
        BlurredShadow::drawRoundedRect(p, box, radius, QColor::fromRgbF(0, 0, 0, 0.3f), 2.0, QPointF(0, 1));
        const QPainterPath capsule = ContinuousRoundedRect::capsule(box);
        p.setPen(Qt::NoPen);
        p.setBrush(fillColor());
        p.drawPath(capsule);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 1.0));
        p.drawPath(capsule);
        p.setFont(font(z, p.device()));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    });
}

} // namespace orvik
