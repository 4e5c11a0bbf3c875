#include "widgets/tiles/WorldClockTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "widgets/tiles/AnalogClock.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/TileDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace orvik {

namespace {

constexpr qsizetype maxZones = 6;

// From where to where a row from `top` to `bottom` lies inside the tile's rounded box: the box's
// width, less what its corners take where the row reaches into them.
std::pair<double, double> rowInsideOutline(const TileLayout& layout, double top, double bottom)
{
    const QPainterPath outline = ContinuousRoundedRect::path(layout.box, layout.radius);
    double left = layout.box.left();
    double right = layout.box.right();
    for (const double y : {top, bottom}) {
        QPainterPath line;
        line.addRect(QRectF(layout.box.left(), y - 0.25, layout.box.width(), 0.5));
        const QRectF inside = outline.intersected(line).boundingRect();
        if (inside.isEmpty())
            continue;
        left = std::max(left, inside.left());
        right = std::min(right, inside.right());
    }
    return {left, right};
}

// The largest size up to `size` at which `city` fits `width`, as `device` draws it.
double cityNameSize(const QString& city, double size, double width, const QPaintDevice* device)
{
    const auto advance = [&](double at) {
        return QFontMetricsF(dockFont(at, QFont::Medium, device), device).horizontalAdvance(city);
    };
    double fitted = size;
    // Text does not grow quite in step with its size: measure again until it fits.
    for (double wide = advance(fitted); wide > width && fitted > 0.5; wide = advance(fitted))
        fitted = std::max(0.5, fitted * std::min(0.97, width / wide));
    return fitted;
}

} // namespace

WorldClockTile::WorldClockTile(TileClock& clock, QObject* parent)
    : TileContent(parent)
    , m_clock(clock)
{
    connect(&m_clock, &TileClock::secondBegan, this, &TileContent::changed);
}

QList<WorldClockTile::Zone> WorldClockTile::shownZones(const QStringList& identifiers, bool compact)
{
    const qsizetype limit = compact ? 1 : maxZones;
    QList<Zone> zones;
    for (const QString& identifier : identifiers) {
        if (zones.size() >= limit)
            break;
        const QTimeZone zone(identifier.toUtf8());
        if (zone.isValid())
            zones.append({identifier, zone});
    }
    return zones;
}

QString WorldClockTile::cityName(const QString& identifier)
{
    const QStringList pieces = identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return identifier;
    QString city = pieces.last();
    city.replace(QLatin1Char('_'), QLatin1Char(' '));
    return city;
}

WorldClockTile::Cells WorldClockTile::cells(const TileLayout& layout, qsizetype count)
{
    Cells cells;
    cells.cellWidth =
        layout.compact ? layout.size : layout.width / static_cast<double>(std::max<qsizetype>(count, 1));
    cells.clockSide = std::min(layout.height * 0.58, cells.cellWidth * 0.66);
    cells.labelSize = std::min(layout.height, cells.cellWidth) * 0.13;
    return cells;
}

const QList<WorldClockTile::Zone>& WorldClockTile::zones(const QStringList& identifiers, bool compact)
{
    if (identifiers != m_identifiers || compact != m_compact) {
        m_identifiers = identifiers;
        m_compact = compact;
        m_zones = shownZones(identifiers, compact);
    }
    return m_zones;
}

QList<WorldClockTile::Column> WorldClockTile::columns(const TileLayout& layout, const QStringList& cities,
                                                      const QPaintDevice* device)
{
    QList<Column> columns;
    if (cities.isEmpty())
        return columns;
    const Cells c = cells(layout, cities.size());
    const double labelSize = std::max(c.labelSize, 8.0);
    const auto lineHeight = [device](double size) {
        return QFontMetricsF(dockFont(size, QFont::Medium, device), device).height();
    };
    const double labelHeight = lineHeight(labelSize);
    // A face small enough to leave its name room in the tile: the names' least size outgrows
    // the faces' share of a short tile.
    const double clockSide =
        std::clamp((layout.box.height() - labelHeight) / 1.05, 0.0, std::max(c.clockSide, 0.0));
    const double columnHeight = clockSide * 1.05 + labelHeight;
    const double top = layout.box.center().y() - columnHeight / 2;
    const double labelTop = top + clockSide * 1.05;
    const double labelMiddle = labelTop + labelHeight / 2;
    const double rowWidth = c.cellWidth * static_cast<double>(cities.size());
    double left = layout.box.center().x() - rowWidth / 2;
    for (const QString& city : cities) {
        Column column;
        const double centre = left + c.cellWidth / 2;
        column.clock = QRectF(centre - clockSide / 2, top, clockSide, clockSide);
        // The room a name's line has in its cell, less what the rounded corners take beside it:
        // a smaller name stands in a thinner line, which the corners narrow less. Each round makes
        // the name smaller, so the last size also fits the room found for the line before it.
        double size = labelSize;
        for (int round = 0; round < 4; ++round) {
            const double half = lineHeight(size) / 2;
            const auto [inLeft, inRight] =
                rowInsideOutline(layout, std::max(labelMiddle - half, layout.box.top()),
                                 std::min(labelMiddle + half, layout.box.bottom()));
            const double labelLeft = std::max(left, inLeft);
            const double labelRight = std::min(left + c.cellWidth, inRight);
            column.label = QRectF(labelLeft, labelTop, std::max(labelRight - labelLeft, 0.0), labelHeight);
            const double fitted = cityNameSize(city, labelSize, column.label.width(), device);
            if (fitted >= size)
                break;
            size = fitted;
        }
        column.labelSize = size;
        columns.append(column);
        left += c.cellWidth;
    }
    return columns;
}

void WorldClockTile::paint(QPainter& painter, const TileLayout& layout)
{
    const QList<Zone>& shown =
        zones(layout.settings ? layout.settings->worldClockZones : QStringList(), layout.compact);
    if (shown.isEmpty())
        return;
    QStringList cities;
    for (const Zone& zone : shown)
        cities.append(cityName(zone.identifier));
    const QList<Column> placed = columns(layout, cities, painter.device());
    const QDateTime now = m_clock.now();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Column& column = placed.at(i);
        AnalogClock::paint(painter, column.clock, now.toTimeZone(shown.at(i).zone).time());
        TileDrawing::text(painter, column.label, cities.at(i), column.labelSize, QFont::Medium,
                          TileDrawing::white(0.75));
    }
    m_clock.requestTick(TileClock::Unit::second);
}

} // namespace orvik
