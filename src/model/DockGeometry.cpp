#include "model/DockGeometry.h"

#include <algorithm>

namespace orvik {

QSizeF DockGeometry::entrySize(const DockEntry& entry, const DockSettings& settings, bool vertical) {
    const double s = settings.iconSize;
    const double ws = entry.widthScale;
    const double hs = entry.heightScale;
    using Case = DockEntry::Content::Case;
    switch (entry.content.which()) {
    case Case::app:
    case Case::folder:
    case Case::trash:
        return {s * ws, s * hs};
    case Case::widget:
        return widgetSize(entry.content.asWidget()->kind, s, ws, hs, settings, vertical);
    case Case::spacer: {
        // Spacers and separators ignore the item's own scales.
        const double w = entry.content.asSpacer()->width;
        return vertical ? QSizeF(s, w) : QSizeF(w, s);
    }
    case Case::separator:
        return vertical ? QSizeF(s, 14) : QSizeF(14, s);
    }
    return {s, s};
}

QSizeF DockGeometry::widgetSize(WidgetKind kind, double size, double widthScale, double heightScale,
                                const DockSettings& settings, bool vertical) {
    // Side docks show every widget as one icon square; only a bottom dock has room for the
    // wide kinds.
    if (vertical)
        return {size * widthScale, size * heightScale};
    return {size * settings.widgetWidth(kind) * widthScale, size * settings.widgetHeight(kind) * heightScale};
}

double DockGeometry::mainExtent(const DockEntry& entry, const DockSettings& settings, bool vertical) {
    const QSizeF size = entrySize(entry, settings, vertical);
    return vertical ? size.height() : size.width();
}

double DockGeometry::crossExtent(const DockEntry& entry, const DockSettings& settings, bool vertical) {
    const QSizeF size = entrySize(entry, settings, vertical);
    return vertical ? size.width() : size.height();
}

double DockGeometry::totalLength(const QList<DockEntry>& entries, const DockSettings& settings,
                                 bool vertical) {
    if (entries.isEmpty())
        return settings.iconSize + 2 * settings.padding;
    double sum = 0;
    for (const DockEntry& entry : entries)
        sum += mainExtent(entry, settings, vertical);
    return sum + settings.spacing * static_cast<double>(entries.size() - 1) + 2 * settings.padding;
}

double DockGeometry::maxThickness(const QList<DockEntry>& entries, const DockSettings& settings,
                                  bool vertical) {
    if (entries.isEmpty())
        return settings.iconSize;
    double thickest = crossExtent(entries.front(), settings, vertical);
    for (const DockEntry& entry : entries)
        thickest = std::max(thickest, crossExtent(entry, settings, vertical));
    return thickest;
}

QList<double> DockGeometry::centers(const QList<DockEntry>& entries, const DockSettings& settings,
                                    bool vertical) {
    QList<double> result;
    result.reserve(entries.size());
    double position = settings.padding;
    for (const DockEntry& entry : entries) {
        const double extent = mainExtent(entry, settings, vertical);
        result.append(position + extent * 0.5);
        position += extent + settings.spacing;
    }
    return result;
}

double DockGeometry::effectiveMagnification(const DockSettings& settings) {
    return settings.magnification ? settings.magnificationScale : 1.0;
}

QSizeF DockGeometry::windowSize(const QList<DockEntry>& entries, const DockSettings& settings,
                                bool vertical) {
    const double m = effectiveMagnification(settings);
    const double main = totalLength(entries, settings, vertical) + (m - 1) * settings.iconSize * 2.5 + 60;
    const double cross =
        settings.bottomOffset + m * maxThickness(entries, settings, vertical) + 2 * settings.padding;
    // The headroom across the dock holds the hover label (44) and a margin (20); a side dock
    // needs more because its label stands beside the tile.
    if (vertical)
        return {cross + 170 + 20, main};
    return {main, cross + 44 + 20};
}

DockSettings DockGeometry::fittedToLength(const QList<DockEntry>& entries, const DockSettings& settings,
                                          bool vertical, double length) {
    const double size = settings.iconSize;
    const auto panelLength = [&](const DockSettings& at) {
        const QSizeF window = windowSize(entries, at, vertical);
        return vertical ? window.height() : window.width();
    };
    if (!(size > minimumFittedIconSize) || !(length > 0) || panelLength(settings) <= length)
        return settings;
    const auto scaled = [&](double to) {
        DockSettings at = settings;
        at.iconSize = to;
        at.spacing = settings.spacing * to / size;
        return at;
    };
    // The panel's length grows in step with the icon size (tiles, spacing and the headroom of
    // magnification do; paddings, spacers and separators do not): two lengths give the line.
    const double half = size / 2;
    const double longer = panelLength(settings);
    const double perPoint = (longer - panelLength(scaled(half))) / (size - half);
    double fitted = perPoint > 0 ? size - (longer - length) / perPoint : minimumFittedIconSize;
    fitted = std::clamp(fitted, minimumFittedIconSize, size);
    return scaled(fitted);
}

} // namespace orvik
