#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

namespace orvik {

// The eased hover look of a control: how far it has come in (0 … 1) while the pointer is over
// the control, easing back out when it leaves, with a repaint of the control at each step.
class HoverEase final : public QObject {
public:
    HoverEase(QWidget* control, int durationMs);

    bool isHovered() const { return m_hovered; }
    double progress() const { return m_progress; }
    void setHovered(bool hovered);

private:
    QWidget* m_control;
    QVariantAnimation* m_animation;
    bool m_hovered = false;
    double m_progress = 0;
};

} // namespace orvik
