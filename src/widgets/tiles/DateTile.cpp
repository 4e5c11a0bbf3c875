#include "widgets/tiles/DateTile.h"

#include "widgets/tiles/AppLocale.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

namespace orvik {

DateTile::DateTile(TileClock& clock, QObject* parent)
    : TileContent(parent)
    , m_clock(clock)
{
    connect(&m_clock, &TileClock::minuteBegan, this, &TileContent::changed);
}

QString DateTile::weekdayText(const QDate& date)
{
    return appLocale().toUpper(appLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat));
}

QString DateTile::dayText(const QDate& date)
{
    return QLocale().toString(date.day());
}

void DateTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double s = layout.size;
    const QDate today = m_clock.now().date();
    const QString weekday = weekdayText(today);
    const QString day = dayText(today);
    const double weekdayHeight = TileDrawing::textSize(painter, weekday, s * 0.17, QFont::DemiBold).height();
    const double dayHeight = TileDrawing::textSize(painter, day, s * 0.44, QFont::Light).height();
    const double spacing = s * -0.02;
    const double top = layout.box.center().y() - (weekdayHeight + spacing + dayHeight) / 2;
    const QRectF box = layout.box;
    TileDrawing::text(painter, QRectF(box.left(), top, box.width(), weekdayHeight), weekday, s * 0.17,
                      QFont::DemiBold, standardColor(StandardColor::red));
    TileDrawing::text(painter, QRectF(box.left(), top + weekdayHeight + spacing, box.width(), dayHeight), day,
                      s * 0.44, QFont::Light, Qt::white);
    m_clock.requestTick(TileClock::Unit::minute);
}

} // namespace orvik
