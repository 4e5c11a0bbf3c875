/*
 * Animates a progress between 0 and 1 on an OutCubic curve, toward 1 on hover and toward 0 on
 * leave, repainting the control at each frame.
 */
#include "settings/blocks/HoverEase.h"

#include <QVariantAnimation>
#include <QWidget>

namespace orvik {

HoverEase::HoverEase(QWidget* control, int durationMs)
    : m_control(control)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        m_control->update();
    });
}

void HoverEase::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starting from the current progress lets a reversal mid-ease turn back smoothly instead of
    // jumping to 0 or 1.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

} // namespace orvik
