/*
 * Paints the checkable switch. The capsule track is in the accent colour when checked and a faint
 * white when not, at half opacity when disabled. The knob sits above a darker copy of itself half
 * a pixel lower. A lighter accent outline is added when SettingsStyle says focus should show.
 */
#include "settings/blocks/ToggleSwitch.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "settings/blocks/SettingsStyle.h"

#include <QPainter>

namespace orvik {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(trackSize);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset half a pixel so that the 1 px outline stroked along the capsule stays
    // inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = isChecked() ? UIPalette::accent() : QColor(255, 255, 255, 46);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.fillPath(ContinuousRoundedRect::capsule(track), fill);
    const double inset = 2;
    // On the 32×18 track the capsule is 31×17 and the knob is 17 − 4 = 13 across. Its left edge is
    // at 2.5 when off and at 31.5 − 2 − 13 = 16.5 when on.
    const double knob = track.height() - 2 * inset;
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawEllipse(QRectF(x, track.top() + inset + 0.5, knob, knob));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(200, 200, 200));
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
    if (SettingsStyle::showsFocusRing(*this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(UIPalette::accent().lighter(140), 1));
        painter.drawPath(ContinuousRoundedRect::capsule(track));
    }
}

} // namespace orvik
