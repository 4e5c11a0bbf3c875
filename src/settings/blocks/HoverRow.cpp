#include "settings/blocks/HoverRow.h"

#include "painting/ContinuousRoundedRect.h"
#include "settings/blocks/SettingsStyle.h"

#include <QEnterEvent>
#include <QPainter>

namespace orvik {

HoverRow::HoverRow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void HoverRow::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void HoverRow::leaveEvent(QEvent* event)
{
    // Moving onto a child sends no leave to the row, so the row stays hovered over its controls.
    setHovered(false);
    QWidget::leaveEvent(event);
}

void HoverRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
    emit hoveredChanged(hovered);
}

void HoverRow::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), cornerRadius),
                     SettingsStyle::white(0.85 * 0.05));
}

} // namespace orvik
