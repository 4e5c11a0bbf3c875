/*
 * Draws the weather widget's content from a WeatherMonitor held by reference. Each of the
 * monitor's change signals re-emits this content's changed signal, so the host repaints. paint
 * reads the monitor's current temperature, symbol and error text. toolTip reads the place,
 * condition and error text fresh on each call. Without a temperature only a dimmed symbol is
 * drawn; with one, the coloured symbol sits over the rounded temperature, the two centred as one
 * block in the box.
 */
#include "widgets/tiles/WeatherTile.h"

#include "widgets/WeatherMonitor.h"
#include "widgets/tiles/TileDrawing.h"
#include "widgets/tiles/WeatherSymbol.h"

#include <QStringList>

#include <cmath>

namespace orvik {

WeatherTile::WeatherTile(WeatherMonitor& monitor, QObject* parent)
    : TileContent(parent)
    , m_monitor(monitor)
{
    // Any of these five monitor signals asks for a repaint; nothing is cached here, so the next
    // paint or tooltip sees the new values.
    connect(&monitor, &WeatherMonitor::temperatureChanged, this, &TileContent::changed);
    connect(&monitor, &WeatherMonitor::symbolNameChanged, this, &TileContent::changed);
    connect(&monitor, &WeatherMonitor::conditionTextChanged, this, &TileContent::changed);
    connect(&monitor, &WeatherMonitor::placeNameChanged, this, &TileContent::changed);
    connect(&monitor, &WeatherMonitor::errorTextChanged, this, &TileContent::changed);
}

QString WeatherTile::temperatureText(double temperature)
{
    // Rounded to a whole number first, so a small negative reading never shows as "-0".
    const double rounded = std::round(temperature);
    // NaN, infinity or a reading beyond 1e15 would not fit the cast to long long below, so these
    // show a dash instead of a number.
    if (!std::isfinite(rounded) || std::abs(rounded) > 1e15)
        return QStringLiteral("—°");
    return QString::number(static_cast<long long>(rounded)) + QStringLiteral("°");
}

QString WeatherTile::toolTipText(const std::optional<QString>& place, const std::optional<QString>& condition,
                                 const std::optional<QString>& error)
{
    QStringList parts;
    // Pointers to the three optionals let one loop test each; absent ones are skipped, so with
    // none present the result is an empty string.
    for (const auto* text : {&place, &condition, &error}) {
        if (*text)
            parts << **text;
    }
    return parts.join(QStringLiteral(" · "));
}

void WeatherTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double s = layout.size;
    const QPointF c = layout.box.center();
    const std::optional<double> temperature = m_monitor.temperature();
    // No temperature yet: a location symbol when the monitor reports an error, else the generic
    // symbol, drawn slightly larger than usual at 60% of the current opacity, with no text.
    if (!temperature) {
        const QString symbol =
            m_monitor.errorText() ? QStringLiteral("location.slash") : QStringLiteral("cloud.sun.fill");
        // save/restore keeps the lowered opacity from reaching whatever the painter draws next.
        painter.save();
        painter.setOpacity(painter.opacity() * 0.6);
        WeatherSymbol::paint(painter, c, symbol, s * 0.32);
        painter.restore();
        return;
    }
    const QString symbol = m_monitor.symbolName().value_or(QStringLiteral("cloud.sun.fill"));
    const QString text = temperatureText(*temperature);
    const double symbolSide = s * 0.3;
    const double textHeight = TileDrawing::textSize(painter, text, s * 0.24, QFont::DemiBold).height();
    // Symbol, a gap of 2% of the size and the text line form one block centred on the box. With
    // size 100 and a 20-high text the block is 30+2+20 = 52 high, so top is 26 above the centre,
    // the symbol's centre 11 above it and the text 6 below it.
    const double top = c.y() - (symbolSide + s * 0.02 + textHeight) / 2;
    WeatherSymbol::paint(painter, QPointF(c.x(), top + symbolSide / 2), symbol, symbolSide);
    TileDrawing::text(painter,
                      QRectF(layout.box.left(), top + symbolSide + s * 0.02, layout.box.width(), textHeight),
                      text, s * 0.24, QFont::DemiBold, Qt::white);
}

QString WeatherTile::toolTip(const TileLayout&, const QPointF&) const
{
    return toolTipText(m_monitor.placeName(), m_monitor.conditionText(), m_monitor.errorText());
}

} // namespace orvik
