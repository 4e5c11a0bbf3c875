#include "settings/blocks/ChoiceTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "settings/blocks/SettingsStyle.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace orvik {

void paintChoicePlate(QPainter& painter, const QRectF& bounds, bool selected)
{
    QColor fill = selected ? UIPalette::accent() : QColor(Qt::white);
    fill.setAlphaF(selected ? 0.12f : 0.04f);
    painter.fillPath(ContinuousRoundedRect::path(bounds, ChoiceTile::cornerRadius), fill);
    if (selected) {
        painter.setPen(QPen(UIPalette::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousRoundedRect::path(bounds.adjusted(1, 1, -1, -1), ChoiceTile::cornerRadius - 1));
    }
}

ChoiceTile::ChoiceTile(const QString& title, Look look, Miniature miniature, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_miniature(std::move(miniature))
{
    setObjectName(QStringLiteral("ChoiceTile"));
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChoiceTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QRectF ChoiceTile::miniatureFrame() const
{
    const double available = width() - 2 * m_look.horizontalPadding;
    const double w = m_look.miniatureWidth > 0 ? m_look.miniatureWidth : available;
    return QRectF((width() - w) / 2, m_look.verticalPadding, w, m_look.miniatureHeight);
}

QSize ChoiceTile::sizeHint() const
{
    const QFontMetrics metrics(SettingsStyle::font(12, QFont::DemiBold));
    const double height =
        2 * m_look.verticalPadding + m_look.miniatureHeight + m_look.spacing + metrics.height();
    const double width = std::max<double>(metrics.horizontalAdvance(text()), m_look.miniatureWidth) +
                         2 * m_look.horizontalPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize ChoiceTile::minimumSizeHint() const
{
    return QSize(int(2 * m_look.horizontalPadding + m_look.miniatureWidth), sizeHint().height());
}

void ChoiceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintChoicePlate(painter, rect(), m_selected);

    const QRectF miniature = miniatureFrame();
    if (m_miniature) {
        painter.save();
        m_miniature(painter, miniature);
        painter.restore();
    }

    painter.setFont(SettingsStyle::font(12, m_selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(SettingsStyle::primary());
    const QRectF titleRect(m_look.horizontalPadding / 2, miniature.bottom() + m_look.spacing,
                           width() - m_look.horizontalPadding,
                           height() - miniature.bottom() - m_look.spacing);
    const QString title =
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, int(titleRect.width()));
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, title);
    if (SettingsStyle::showsFocusRing(*this)) {
        painter.setPen(QPen(UIPalette::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousRoundedRect::path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius));
    }
}

} // namespace orvik
