#include "dock/drag/DragVisual.h"

namespace orvik {

DragVisual& DragVisual::shared()
{
    static auto* visual = new DragVisual;
    return *visual;
}

void DragVisual::setOutside(bool outside)
{
    if (outside == m_isOutside)
        return;
    m_isOutside = outside;
    emit isOutsideChanged(outside);
}

void DragVisual::setSettleSize(std::optional<double> size)
{
    if (size == m_settleSize)
        return;
    m_settleSize = size;
    emit settleSizeChanged();
}

} // namespace orvik
