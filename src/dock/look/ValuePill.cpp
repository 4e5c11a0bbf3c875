#include "dock/look/ValuePill.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvik {

ValuePill::ValuePill(QWidget* parent)
    : QLabel(parent)
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    setFont(f);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ValuePill::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    const int height = metrics.height() + 2 * verticalPadding;
    return {std::max(width, minimumPillWidth), height};
}

QSize ValuePill::minimumSizeHint() const
{
    return sizeHint();
}

void ValuePill::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.07f);
        const QRectF r = QRectF(rect());
        const double radius = r.height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, radius, radius);
    }
    QLabel::paintEvent(event);
}

} // namespace orvik
