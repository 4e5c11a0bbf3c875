#include "dock/panel/DockPlacement.h"

#include <algorithm>

namespace orvik {

bool DockPlacement::contains(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}

int DockPlacement::targetScreenIndex(const QList<DockScreen>& screens, DockScreenMode mode,
                                     const QString& screenName, const std::optional<QString>& followDisplayID)
{
    if (screens.isEmpty())
        return -1;
    switch (mode) {
    case DockScreenMode::primary:
        return 0;
    case DockScreenMode::followMouse:
        if (!followDisplayID || followDisplayID->isEmpty())
            return 0;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            if (screens[i].name == *followDisplayID)
                return static_cast<int>(i);
        }
        return 0;
    case DockScreenMode::specific:
        for (qsizetype i = 0; i < screens.size(); ++i) {
            if (screens[i].name == screenName)
                return static_cast<int>(i);
        }
        return 0;
    }
    return 0;
}

double DockPlacement::tuckDistance(const DockSettings& settings, double maxThickness)
{
    return settings.bottomOffset + maxThickness + 2 * settings.padding + 24;
}

double DockPlacement::edgeLength(const DockScreen& screen, DockPosition position)
{
    const QRectF& f = screen.frame;
    if (position == DockPosition::bottom)
        return f.width();
    return f.top() + f.height() - screen.visibleFrame.top();
}

QRectF DockPlacement::panelFrame(const DockScreen& screen, const QSizeF& windowSize, DockPosition position,
                                 double tuckDistance, bool tucked)
{
    const QRectF& f = screen.frame;
    const double screenBottom = f.top() + f.height();
    QRectF frame;
    if (position == DockPosition::bottom) {
        const double width = std::min(windowSize.width(), edgeLength(screen, position));
        frame = QRectF(f.center().x() - width / 2, screenBottom - windowSize.height(), width,
                       windowSize.height());
        if (tucked)
            frame.translate(0, tuckDistance);
        return frame;
    }
    // From the very bottom of the display up to the top of its visible area (below a top bar).
    const double available = edgeLength(screen, position);
    const double height = std::min(windowSize.height(), available);
    const double top = screen.visibleFrame.top() + (available - height) / 2;
    const double left = position == DockPosition::left ? f.left() : f.left() + f.width() - windowSize.width();
    frame = QRectF(left, top, windowSize.width(), height);
    if (tucked)
        frame.translate(position == DockPosition::left ? -tuckDistance : tuckDistance, 0);
    return frame;
}

bool DockPlacement::isMouseAtDockEdge(const DockScreen& screen, const QPointF& point, DockPosition position)
{
    const QRectF& f = screen.frame;
    if (!contains(f.adjusted(-1, -1, 1, 1), point))
        return false;
    switch (position) {
    case DockPosition::bottom:
        return point.y() >= f.top() + f.height() - 2;
    case DockPosition::left:
        return point.x() <= f.left() + 2;
    case DockPosition::right:
        return point.x() >= f.left() + f.width() - 3;
    }
    return false;
}

} // namespace orvik
