#include "widgets/tiles/NextEventTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/tiles/AppLocale.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>

#include <algorithm>

namespace orvik {

NextEventTile::NextEventTile(CalendarMonitor& calendar, TileClock& clock, QObject* parent)
    : TileContent(parent)
    , m_calendar(calendar)
    , m_clock(clock)
{
    connect(&calendar, &CalendarMonitor::nextEventChanged, this, &TileContent::changed);
    connect(&calendar, &CalendarMonitor::accessDeniedChanged, this, &TileContent::changed);
    connect(&clock, &TileClock::minuteBegan, this, &TileContent::changed);
}

QString NextEventTile::relativeText(const UpcomingEvent& event, const QDateTime& now, bool compact)
{
    // Whole minutes, cut toward zero.
    const auto minutesUntil = [&now](const QDateTime& then) { return now.secsTo(then) / 60; };
    if (event.start <= now) {
        if (compact)
            return QStringLiteral("now");
        const qint64 left = std::max<qint64>(minutesUntil(event.end), 0);
        return QStringLiteral("Now · %1 min left").arg(left);
    }
    const qint64 m = minutesUntil(event.start);
    if (m < 60)
        return compact ? QStringLiteral("%1 min").arg(m) : QStringLiteral("in %1 min").arg(m);
    if (m > 1439)
        return appLocale().dayName(event.start.date().dayOfWeek(), QLocale::ShortFormat);
    if (compact)
        return QStringLiteral("%1 h").arg(m / 60);
    return QStringLiteral("in %1 h %2 min").arg(m / 60).arg(m % 60);
}

QString NextEventTile::startText(const UpcomingEvent& event, const QLocale& locale)
{
    return locale.toString(event.start.toLocalTime().time(), shortTimeFormat(locale));
}

QString NextEventTile::shortTimeFormat(const QLocale& locale)
{
    // Some locales' short format has seconds (the C locale's is "HH:mm:ss"): each run of "s"
    // goes, with the separator before it. Quoted literal text is left alone.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u's') {
            while (!kept.isEmpty() && !kept.back().isLetter() && kept.back() != u'\'' && kept.back() != u' ')
                kept.chop(1);
            while (i + 1 < format.size() && format.at(i + 1) == u's')
                ++i;
            continue;
        }
        kept.append(c);
    }
    return kept.trimmed();
}

QString NextEventTile::emptyText(bool accessDenied)
{
    return accessDenied ? QStringLiteral("Calendar access needed") : QStringLiteral("No upcoming events");
}

QString NextEventTile::noCalendarsHint() const
{
    return QStringLiteral("No calendars yet. ") + CalendarMonitor::sourcesText(m_calendar.calendarFolder());
}

QString NextEventTile::toolTip(const TileLayout&, const QPointF&) const
{
    if (m_calendar.nextEvent() || m_calendar.accessDenied() || m_calendar.hasCalendars())
        return {};
    return noCalendarsHint();
}

void NextEventTile::paint(QPainter& painter, const TileLayout& layout)
{
    m_clock.requestTick(TileClock::Unit::minute);
    const double s = layout.scaledSize();
    const QRectF box = layout.box;
    const QPointF c = box.center();
    const std::optional<UpcomingEvent>& event = m_calendar.nextEvent();
    if (!event) {
        const bool denied = m_calendar.accessDenied();
        const QString symbol = denied ? QStringLiteral("calendar.badge.exclamationmark")
                                      : QStringLiteral("calendar.badge.checkmark");
        const double symbolSide = s * (layout.compact ? 0.3 : 0.22);
        if (layout.compact) {
            TileDrawing::symbol(painter, c, symbol, symbolSide, TileDrawing::white(0.7));
            return;
        }
        const QString text = emptyText(denied);
        const double textHeight = TileDrawing::textSize(painter, text, s * 0.15, QFont::Normal).height();
        const double top = c.y() - (symbolSide + s * 0.04 + textHeight) / 2;
        TileDrawing::symbol(painter, QPointF(c.x(), top + symbolSide / 2), symbol, symbolSide,
                            TileDrawing::white(0.7));
        TileDrawing::text(painter, QRectF(box.left(), top + symbolSide + s * 0.04, box.width(), textHeight),
                          text, s * 0.15, QFont::Normal, TileDrawing::white(0.6));
        return;
    }
    const QColor color = event->color.value_or(standardColor(StandardColor::blue));
    const QDateTime now = m_clock.now();
    if (layout.compact) {
        const QString start = startText(*event);
        const QString relative = relativeText(*event, now, true);
        const double startHeight = TileDrawing::textSize(painter, start, s * 0.2, QFont::DemiBold).height();
        const double relativeHeight =
            TileDrawing::textSize(painter, relative, s * 0.14, QFont::Normal).height();
        const double top = c.y() - (startHeight + s * 0.02 + relativeHeight) / 2;
        // A time as long as "12:24 PM" shrinks to the tile's width rather than being cut.
        TileDrawing::fittedText(painter, QRectF(box.left(), top, box.width(), startHeight), start, s * 0.2,
                                QFont::DemiBold, Qt::white, 0.5);
        TileDrawing::text(painter,
                          QRectF(box.left(), top + startHeight + s * 0.02, box.width(), relativeHeight),
                          relative, s * 0.14, QFont::Normal, color);
        return;
    }
    const double left = box.left() + s * 0.2;
    const QRectF bar(left, c.y() - s * 0.28, s * 0.07, s * 0.56);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(ContinuousRoundedRect::capsule(bar));
    painter.restore();
    // One text with two arguments, filled in one pass: a title holding "%1" stays as it is.
    const QString details =
        QStringLiteral("%1 · %2").arg(startText(*event), relativeText(*event, now, false));
    const double titleHeight =
        TileDrawing::textSize(painter, event->title, s * 0.2, QFont::DemiBold).height();
    const double detailsHeight = TileDrawing::textSize(painter, details, s * 0.16, QFont::Normal).height();
    const double textLeft = bar.right() + s * 0.14;
    const double width = std::max(box.right() - s * 0.2 - textLeft, 0.0);
    const double top = c.y() - (titleHeight + s * 0.04 + detailsHeight) / 2;
    TileDrawing::text(painter, QRectF(textLeft, top, width, titleHeight), event->title, s * 0.2,
                      QFont::DemiBold, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    TileDrawing::text(painter, QRectF(textLeft, top + titleHeight + s * 0.04, width, detailsHeight), details,
                      s * 0.16, QFont::Normal, TileDrawing::white(0.65), Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace orvik
