#include "dock/panel/DockDragGeometry.h"

#include "model/DockGeometry.h"

namespace orvik {

int DockDragGeometry::dropIndex(const QList<DockEntry>& entries, const DockEntry& dragged,
                                const DockSettings& settings, bool vertical, double pointer,
                                double viewLength)
{
    // The others' length as DockGeometry::totalLength measures it, without building the list.
    double sum = 0;
    int others = 0;
    for (const DockEntry& entry : entries) {
        if (entry.id == dragged.id)
            continue;
        sum += DockGeometry::mainExtent(entry, settings, vertical);
        ++others;
    }
    if (others == 0)
        return 0;
    const double spacing = settings.spacing;
    const double padding = settings.padding;
    const double othersLength = sum + spacing * (others - 1) + 2 * padding;
    const double draggedLength = DockGeometry::mainExtent(dragged, settings, vertical);
    const double q = pointer - (viewLength - (othersLength + draggedLength + spacing)) / 2;

    double position = padding;
    int index = 0;
    for (const DockEntry& entry : entries) {
        if (entry.id == dragged.id)
            continue;
        const double extent = DockGeometry::mainExtent(entry, settings, vertical);
        if (q < position + extent / 2)
            return index;
        position += spacing + extent;
        ++index;
    }
    return others;
}

double DockDragGeometry::removalDistance(const QList<DockEntry>& entries, const DockSettings& settings,
                                         bool vertical)
{
    return settings.iconSize * 0.9 + settings.bottomOffset + 2 * settings.padding +
           DockGeometry::maxThickness(entries, settings, vertical);
}

} // namespace orvik
