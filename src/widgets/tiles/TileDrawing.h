#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace orvik {

// The few drawing steps every widget content repeats: plain text at a pixel size, cut to one
// line, and symbol images, both sharp at whatever scale the host paints.
namespace TileDrawing {

// White at `opacity`.
QColor white(double opacity = 1.0);

QFont font(const QPainter& painter, double pixelSize, QFont::Weight weight);
// The size of one line of `text` (never wrapped).
QSizeF textSize(const QPainter& painter, const QString& text, double pixelSize, QFont::Weight weight);
// `text` as one line in `rect`, aligned as asked, cut with an ellipsis when it does not fit.
// Never interpreted as markup.
void text(QPainter& painter, const QRectF& rect, const QString& text, double pixelSize, QFont::Weight weight,
          const QColor& color, Qt::Alignment alignment = Qt::AlignCenter);
// `text` as one line; when wider than `maxWidth` it first shrinks down to `minimumScale` of its
// size, and is cut after that. Returns the pixel size used.
double fittedText(QPainter& painter, const QRectF& rect, const QString& text, double pixelSize,
                  QFont::Weight weight, const QColor& color, double minimumScale,
                  Qt::Alignment alignment = Qt::AlignCenter);

// The symbol `name` drawn as a square of `side` centred on `centre`.
void symbol(QPainter& painter, const QPointF& centre, const QString& name, double side, const QColor& color);

// The pixels per device-independent pixel the painter draws at (its scale times the device's).
double pixelScale(const QPainter& painter);

} // namespace TileDrawing

} // namespace orvik
