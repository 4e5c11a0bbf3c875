#include "widgets/tiles/WorldClockTile.h"

#include "widgets/tiles/AnalogClock.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

#include <algorithm>

namespace orvik {

namespace {

constexpr qsizetype maxZones = 6;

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

void WorldClockTile::paint(QPainter& painter, const TileLayout& layout)
{
    const QList<Zone>& shown =
        zones(layout.settings ? layout.settings->worldClockZones : QStringList(), layout.compact);
    if (shown.isEmpty())
        return;
    const Cells c = cells(layout, shown.size());
    const double labelSize = std::max(c.labelSize, 8.0);
    const double labelHeight =
        TileDrawing::textSize(painter, QStringLiteral("Ag"), labelSize, QFont::Medium).height();
    const double columnHeight = c.clockSide + c.clockSide * 0.05 + labelHeight;
    const double top = layout.box.center().y() - columnHeight / 2;
    const double rowWidth = c.cellWidth * static_cast<double>(shown.size());
    double left = layout.box.center().x() - rowWidth / 2;
    const QDateTime now = m_clock.now();
    for (const Zone& zone : shown) {
        const double centre = left + c.cellWidth / 2;
        AnalogClock::paint(painter, QRectF(centre - c.clockSide / 2, top, c.clockSide, c.clockSide),
                           now.toTimeZone(zone.zone).time());
        const QRectF label(left, top + c.clockSide * 1.05, c.cellWidth, labelHeight);
        TileDrawing::fittedText(painter, label, cityName(zone.identifier), labelSize, QFont::Medium,
                                TileDrawing::white(0.75), 0.7);
        left += c.cellWidth;
    }
    m_clock.requestTick(TileClock::Unit::second);
}

} // namespace orvik
