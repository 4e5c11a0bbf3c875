#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace orvik {

// The weather widget's condition symbols in colour: the icon theme's own coloured weather icon
// where the theme has one, else the symbol drawn here in a palette of its own (a yellow sun,
// white clouds, blue rain, a yellow bolt, a pale moon under yellow stars). Symbols that are no weather (the
// missing location's) are drawn in white, like every other tile symbol.
namespace WeatherSymbol {

// The parts of the palette.
QColor sun();
QColor cloud();
QColor rain();
QColor moon();
QColor fog();

// True when `name` is one of the conditions the palette draws.
bool hasPalette(const QString& name);

// `name` as a square of `side` centred on `centre`.
void paint(QPainter& painter, const QPointF& centre, const QString& name, double side);

} // namespace WeatherSymbol

} // namespace orvik
