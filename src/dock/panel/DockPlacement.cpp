#include "dock/panel/DockPlacement.h"

#include <algorithm>
#include <cmath>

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
    return restDepth(settings, maxThickness) + 24;
}

double DockPlacement::restDepth(const DockSettings& settings, double maxThickness)
{
    return settings.bottomOffset + maxThickness + 2 * settings.padding;
}

QSizeF DockPlacement::atRest(const QSizeF& size, DockPosition position, double depth)
{
    if (position == DockPosition::bottom)
        return QSizeF(size.width(), std::min(size.height(), depth));
    return QSizeF(std::min(size.width(), depth), size.height());
}

QRect DockPlacement::restBand(const QRect& frame, DockPosition position, double depth)
{
    const int deep = static_cast<int>(std::ceil(depth));
    switch (position) {
    case DockPosition::bottom:
        return QRect(frame.left(), frame.bottom() + 1 - std::min(deep, frame.height()), frame.width(),
                     std::min(deep, frame.height()));
    case DockPosition::left:
        return QRect(frame.left(), frame.top(), std::min(deep, frame.width()), frame.height());
    case DockPosition::right:
        return QRect(frame.right() + 1 - std::min(deep, frame.width()), frame.top(),
                     std::min(deep, frame.width()), frame.height());
    }
    return {};
}

Qt::Edge DockPlacement::edge(DockPosition position)
{
    switch (position) {
    case DockPosition::bottom:
        break;
    case DockPosition::left:
        return Qt::LeftEdge;
    case DockPosition::right:
        return Qt::RightEdge;
    }
    return Qt::BottomEdge;
}

double DockPlacement::edgeLength(const DockScreen& screen, DockPosition position)
{
    const QRectF& v = screen.visibleFrame;
    return position == DockPosition::bottom ? v.width() : v.height();
}

QRectF DockPlacement::panelFrame(const DockScreen& screen, const QSizeF& windowSize, DockPosition position,
                                 double tuckDistance, bool tucked)
{
    // The dock stands on the edge of the visible frame, beside the panels other programs keep
    // along the display's edge; tucked, it goes past the display's own edge, below them.
    const QRectF& f = screen.frame;
    const QRectF& v = screen.visibleFrame;
    const double length =
        std::min(position == DockPosition::bottom ? windowSize.width() : windowSize.height(),
                 edgeLength(screen, position));
    switch (position) {
    case DockPosition::bottom: {
        const double visibleBottom = v.top() + v.height();
        const QRectF frame(v.center().x() - length / 2, visibleBottom - windowSize.height(), length,
                           windowSize.height());
        return tucked ? frame.translated(0, tuckDistance + (f.top() + f.height() - visibleBottom)) : frame;
    }
    case DockPosition::left: {
        const QRectF frame(v.left(), v.center().y() - length / 2, windowSize.width(), length);
        return tucked ? frame.translated(-(tuckDistance + v.left() - f.left()), 0) : frame;
    }
    case DockPosition::right: {
        const double visibleRight = v.left() + v.width();
        const QRectF frame(visibleRight - windowSize.width(), v.center().y() - length / 2, windowSize.width(),
                           length);
        return tucked ? frame.translated(tuckDistance + (f.left() + f.width() - visibleRight), 0) : frame;
    }
    }
    return {};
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
