#include "dock/view/DockLayout.h"

#include "model/DockGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvik {

void DockLayout::setContent(const QList<DockEntry>& shown, const DockSettings& settings,
                            DockPosition position, const QString& collapsedId) {
    m_position = position;
    m_vertical = isVertical(position);
    m_settings = settings;
    m_iconSize = settings.iconSize;
    m_spacing = settings.spacing;
    m_padding = settings.padding;
    m_bottomOffset = settings.bottomOffset;

    m_tiles.resize(static_cast<size_t>(shown.size()));
    double sum = 0;
    int counted = 0;
    double thickest = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DockEntry& entry = shown[i];
        Tile& tile = m_tiles[static_cast<size_t>(i)];
        tile.mainExtent = DockGeometry::mainExtent(entry, settings, m_vertical);
        tile.crossExtent = DockGeometry::crossExtent(entry, settings, m_vertical);
        tile.crossScales =
            !entry.content.is(DockEntry::Content::Case::spacer) && !entry.content.isSeparator();
        tile.collapsed = !collapsedId.isEmpty() && entry.id == collapsedId;
        if (tile.collapsed)
            continue;
        sum += tile.mainExtent;
        thickest = counted == 0 ? tile.crossExtent : std::max(thickest, tile.crossExtent);
        ++counted;
    }
    // The same rules as DockGeometry over the tiles that take room.
    m_totalLength =
        counted == 0 ? m_iconSize + 2 * m_padding : sum + m_spacing * (counted - 1) + 2 * m_padding;
    m_thickness = counted == 0 ? m_iconSize : thickest;

    m_scales.assign(m_tiles.size(), 1.0);
    m_hovered = -1;
    m_pointerActive = false;
}

QList<DockEntry> DockLayout::reorderedEntries(const QList<DockEntry>& entries,
                                              const std::optional<DockDrag>& drag) {
    if (!drag)
        return entries;
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [&](const DockEntry& e) { return e.id == drag->id; });
    if (found == entries.cend())
        return entries;
    QList<DockEntry> others;
    others.reserve(entries.size());
    for (const DockEntry& entry : entries) {
        if (entry.id != drag->id)
            others.append(entry);
    }
    const qsizetype index = std::clamp<qsizetype>(drag->targetIndex, 0, others.size());
    others.insert(index, *found);
    return others;
}

double DockLayout::magnifiedScale(double distance, double mainExtent, const DockSettings& settings) {
    const double s = settings.iconSize;
    const double range = 2.5 * s;
    const double m = settings.magnificationScale;
    const double half = mainExtent / 2;
    const double d = distance - std::max(half - s / 2, 0.0);
    double scale = 1;
    if (settings.magnification) {
        if (d < 0 && range > 0)
            scale = m;
        else if (d >= 0 && d < range)
            scale = (m - 1) * (std::cos(d / range * std::numbers::pi) + 1) / 2 + 1;
    }
    if (mainExtent > 1.05 * s)
        scale = (scale - 1) * 0.35 + 1;
    return scale;
}

double DockLayout::pointerBandDepth(const DockSettings& settings, double thickness) {
    const double grow = settings.magnification ? settings.magnificationScale - 1 : 0;
    return grow * thickness + settings.bottomOffset + thickness + 2 * settings.padding + 2;
}

double DockLayout::edgeDistance(DockPosition position, const QPointF& point, const QSizeF& viewSize) {
    switch (position) {
    case DockPosition::left:
        return point.x();
    case DockPosition::right:
        return viewSize.width() - point.x();
    case DockPosition::bottom:
        break;
    }
    return viewSize.height() - point.y();
}

void DockLayout::magnify(const std::optional<QPointF>& pointer, const std::optional<DockDrag>& drag,
                         const QSizeF& viewSize) {
    std::fill(m_scales.begin(), m_scales.end(), 1.0);
    m_hovered = -1;
    m_pointerActive = false;
    if (!pointer)
        return;
    if (drag)
        m_pointerActive = !drag->isOutside;
    else
        m_pointerActive =
            edgeDistance(m_position, *pointer, viewSize) <= pointerBandDepth(m_settings, m_thickness);
    if (!m_pointerActive)
        return;

    const double mainSize = m_vertical ? viewSize.height() : viewSize.width();
    // The pointer along the unmagnified plate, which is centred along the view.
    const double local = (m_vertical ? pointer->y() : pointer->x()) - (mainSize - m_totalLength) / 2;
    double position = m_padding;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& tile = m_tiles[i];
        if (tile.collapsed)
            continue;
        const double half = tile.mainExtent / 2;
        const double distance = std::abs(position + half - local);
        m_scales[i] = magnifiedScale(distance, tile.mainExtent, m_settings);
        // In the gap between two tiles both qualify; the later one wins.
        if (distance <= half + m_spacing / 2)
            m_hovered = static_cast<int>(i);
        position += tile.mainExtent + m_spacing;
    }
}

QRectF DockLayout::place(const std::vector<double>& scales, const QSizeF& viewSize,
                         std::vector<DockLayoutTile>& tiles) const {
    tiles.resize(m_tiles.size());
    double stackLength = 0;
    int counted = 0;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i].collapsed)
            continue;
        const double scale = i < scales.size() ? scales[i] : 1.0;
        stackLength += m_tiles[i].mainExtent * scale;
        ++counted;
    }
    if (counted > 1)
        stackLength += m_spacing * (counted - 1);

    const double width = viewSize.width();
    const double height = viewSize.height();
    const double rowLength = stackLength + 2 * m_padding;
    const double rowStart = ((m_vertical ? height : width) - rowLength) / 2;
    const double plateThickness = 2 * m_padding + m_thickness;
    // The tiles' edge-side line: tiles are aligned to the screen edge.
    const double inset = m_bottomOffset + m_padding;

    double position = rowStart + m_padding;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& tile = m_tiles[i];
        DockLayoutTile& out = tiles[i];
        const double scale = i < scales.size() ? scales[i] : 1.0;
        out.scale = scale;
        out.collapsed = tile.collapsed;
        const double main = tile.collapsed ? 0.0 : tile.mainExtent * scale;
        const double cross = tile.crossScales ? tile.crossExtent * scale : tile.crossExtent;
        switch (m_position) {
        case DockPosition::bottom:
            out.frame = QRectF(position, height - inset - cross, main, cross);
            break;
        case DockPosition::left:
            out.frame = QRectF(inset, position, cross, main);
            break;
        case DockPosition::right:
            out.frame = QRectF(width - inset - cross, position, cross, main);
            break;
        }
        if (!tile.collapsed)
            position += main + m_spacing;
    }

    switch (m_position) {
    case DockPosition::left:
        return QRectF(m_bottomOffset, rowStart, plateThickness, rowLength);
    case DockPosition::right:
        return QRectF(width - m_bottomOffset - plateThickness, rowStart, plateThickness, rowLength);
    case DockPosition::bottom:
        break;
    }
    return QRectF(rowStart, height - m_bottomOffset - plateThickness, rowLength, plateThickness);
}

} // namespace orvik
