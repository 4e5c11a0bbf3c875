#include "platform/linux/themes/ShapeWork.h"

#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvik::platform {
namespace {

// Setting up one shape (a subpath, a dash) costs the stroker and the filler this much beside its
// edges.
constexpr double workPerShape = 16;
// Qt flattens a curve into at most this many lines, however large it is drawn.
constexpr double mostCurvePieces = 514;
// A dash pattern shorter than this is no pattern: Qt draws nothing with it.
constexpr double shortestPattern = 1e-12;

// The lines Qt makes of a curve whose control polygon is `length` pixels long (measured: 34 for a
// quarter circle of 256 pixels, 55 for a loop as large, 514 for any beyond 65,536).
double curvePieces(double length)
{
    return std::min(mostCurvePieces, 2 * std::ceil(std::sqrt(length)) + 8);
}

// The work of outline edges on a picture whose larger side is `side` pixels: each edge is held,
// and crosses at most as many rows as it is long, and no more than the picture has.
struct Edges {
    double side;

    double of(double count, double length) const { return count + std::min(length, count * side); }
    double line(double length) const { return of(1, length); }
    double curve(double length) const { return of(curvePieces(length), length); }
};

// How much longer a stroke can be than the shape it strokes: the transform's largest stretch,
// bounded from above by the norm of its linear part.
double widthScale(const QTransform& transform)
{
    return std::sqrt(transform.m11() * transform.m11() + transform.m12() * transform.m12() +
                     transform.m21() * transform.m21() + transform.m22() * transform.m22());
}

struct Stroke {
    double width = 0; // in the picture's pixels
    double join = 0;  // the work of one join, and of one cap
    double cap = 0;
};

Stroke strokeOf(const QPen& pen, const QTransform& transform, const Edges& edges)
{
    Stroke stroke;
    const double width = pen.widthF() > 0 ? pen.widthF() : 1;
    // A cosmetic pen (and one of width 0) is as wide on the picture as it says.
    stroke.width = pen.isCosmetic() || pen.widthF() <= 0 ? width : width * widthScale(transform);
    const double w = stroke.width;
    switch (pen.joinStyle()) {
    case Qt::RoundJoin:
        // An arc of up to half a turn, in up to four curves (measured: about 45 points a join).
        stroke.join = 4 * edges.curve(w);
        break;
    case Qt::BevelJoin:
        stroke.join = edges.line(w);
        break;
    default: // a miter, cut at its limit
        stroke.join = 2 * edges.line(std::max(1.0, pen.miterLimit()) * w);
        break;
    }
    switch (pen.capStyle()) {
    case Qt::RoundCap:
        stroke.cap = 4 * edges.curve(w);
        break;
    case Qt::SquareCap:
        stroke.cap = 3 * edges.line(w);
        break;
    default:
        stroke.cap = edges.line(w);
        break;
    }
    return stroke;
}

} // namespace

double ShapeWork::of(const QPainterPath& path, const QTransform& transform, const QPen& pen, bool filled,
                     QSize canvas)
{
    const Edges edges{double(std::max({canvas.width(), canvas.height(), 1}))};
    const bool stroked = pen.style() != Qt::NoPen;
    const Stroke stroke = stroked ? strokeOf(pen, transform, edges) : Stroke{};

    double work = 0;
    double subpaths = 0;
    double userLength = 0;
    double pictureLength = 0;
    QPointF at;
    QPointF mappedAt;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const QPointF point(element.x, element.y);
        const QPointF mapped = transform.map(point);
        if (element.isMoveTo()) {
            ++subpaths;
            work += workPerShape + (stroked ? 2 * stroke.cap : 0);
        } else if (element.isLineTo()) {
            const double length = QLineF(mappedAt, mapped).length();
            userLength += QLineF(at, point).length();
            pictureLength += length;
            work += filled ? edges.line(length) : 0;
            work += stroked ? 2 * edges.line(length + stroke.width) + stroke.join : 0;
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF second(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            const QPointF mappedSecond = transform.map(second);
            const QPointF mappedEnd = transform.map(end);
            // The control polygon is at least as long as the curve.
            const double length = QLineF(mappedAt, mapped).length() + QLineF(mapped, mappedSecond).length() +
                                  QLineF(mappedSecond, mappedEnd).length();
            userLength +=
                QLineF(at, point).length() + QLineF(point, second).length() + QLineF(second, end).length();
            pictureLength += length;
            work += filled ? edges.curve(length) : 0;
            // Each side offset, which the stroker may cut into several curves.
            work += stroked ? 4 * edges.curve(length + stroke.width) + stroke.join : 0;
            i += 2;
            at = end;
            mappedAt = mappedEnd;
            continue;
        }
        at = point;
        mappedAt = mapped;
    }

    if (stroked && pen.style() != Qt::SolidLine) {
        // Every dash is a shape of its own, with its two sides and caps.
        const QList<qreal> pattern = pen.dashPattern();
        double period = 0;
        for (const qreal length : pattern)
            period += std::max<qreal>(length, 0);
        const bool cosmetic = pen.isCosmetic() || pen.widthF() <= 0;
        period *= pen.widthF() > 0 ? pen.widthF() : 1;
        if (period > shortestPattern) {
            const double length = cosmetic ? pictureLength : userLength;
            const double periodOnPicture = cosmetic ? period : period * widthScale(transform);
            const double dashes = length / period * std::max<double>(1, pattern.size() / 2) + subpaths;
            work += dashes * (workPerShape + 2 * stroke.cap + 2 * edges.line(periodOnPicture));
        }
    }
    return std::isfinite(work) ? work : std::numeric_limits<double>::infinity();
}

} // namespace orvik::platform
