#include "dock/panel/DockPointer.h"

#include "animation/Animation.h"
#include "animation/AnimationTransaction.h"

#include <cmath>

namespace orvik {

DockPointer::DockPointer(QObject* parent)
    : QObject(parent)
{}

DockPointer& DockPointer::shared()
{
    static DockPointer* pointer = new DockPointer();
    return *pointer;
}

void DockPointer::update(const std::optional<QPointF>& point)
{
    if (!point) {
        if (!m_location)
            return;
        AnimationTransaction::Scope scope(Animation::spring(0.32, 0.88));
        m_location.reset();
        emit locationChanged();
        return;
    }
    if (!m_location) {
        AnimationTransaction::Scope scope(Animation::spring(0.22, 0.9));
        m_location = point;
        emit locationChanged();
        return;
    }
    if (std::abs(point->x() - m_location->x()) <= deadBand &&
        std::abs(point->y() - m_location->y()) <= deadBand)
        return;
    AnimationTransaction::Scope scope(Animation::linear(1.0 / 30.0));
    m_location = point;
    emit locationChanged();
}

} // namespace orvik
