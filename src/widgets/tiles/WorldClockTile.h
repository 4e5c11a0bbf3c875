#pragma once

#include "widgets/tiles/TileContent.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QTimeZone>

class QPaintDevice;

namespace orvik {

class TileClock;

// The world-clock widget: a row of small clock faces with their city names, for the zones in
// the settings (at most six; a side dock shows the first only).
class WorldClockTile : public TileContent {
    Q_OBJECT

public:
    explicit WorldClockTile(TileClock& clock, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    struct Zone {
        QString identifier;
        QTimeZone zone;
    };
    // The zones the tile shows, in order: those of `identifiers` that name a known zone, the
    // first six (the first one when `compact`).
    static QList<Zone> shownZones(const QStringList& identifiers, bool compact);
    // "America/Argentina/Buenos_Aires" → "Buenos Aires"; "UTC" stays "UTC".
    static QString cityName(const QString& identifier);

    // Where the clock faces and their labels go in a tile of `layout` with `count` zones.
    struct Cells {
        double cellWidth = 0;
        double clockSide = 0;
        double labelSize = 0;
    };
    static Cells cells(const TileLayout& layout, qsizetype count);

    // One zone's place in the tile: its clock face, and its city name's rectangle and text size.
    struct Column {
        QRectF clock;
        QRectF label;
        double labelSize = 0;
    };
    // The columns of `cities`, in order, in a tile of `layout`, the names measured as `device`
    // draws them: a row of cells, centred, each a clock face over its city name. A name's
    // rectangle is its cell, less what lies outside the tile's rounded outline, and the name is
    // drawn as much smaller as that rectangle needs, so it always shows whole.
    static QList<Column> columns(const TileLayout& layout, const QStringList& cities,
                                 const QPaintDevice* device = nullptr);

private:
    const QList<Zone>& zones(const QStringList& identifiers, bool compact);

    TileClock& m_clock;
    // The zones of the identifiers last drawn, kept so a tick reads no zone data again.
    QStringList m_identifiers;
    bool m_compact = false;
    QList<Zone> m_zones;
};

} // namespace orvik
