#pragma once

#include "widgets/tiles/TileContent.h"

#include <QDate>

namespace orvik {

class TileClock;

// The date widget: a small calendar page, the abbreviated weekday in red over the day of the
// month, turned at every minute.
class DateTile : public TileContent {
    Q_OBJECT

public:
    explicit DateTile(TileClock& clock, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    // The two lines of the page for `date`: "MON" and "5" (in the user's digits).
    static QString weekdayText(const QDate& date);
    static QString dayText(const QDate& date);

private:
    TileClock& m_clock;
};

} // namespace orvik
