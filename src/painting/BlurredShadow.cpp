#include "painting/BlurredShadow.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/ScaledPixmap.h"

#include <QBrush>
#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace orvik {
namespace {

struct ShadowKey {
    int width; // shape size in quarter device pixels
    int height;
    int radius; // corner radius in quarter device pixels
    int sigma;  // blur in quarter device pixels
    QRgb color;

    friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

size_t qHash(const ShadowKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.sigma, key.color);
}

// The brush of one stretched edge as last drawn: the edge's stretched row or column of the
// image (`vertical`, `fixed`), its span across, and where the gradient lay.
struct EdgeBrush {
    bool vertical = false;
    int fixed = 0;
    double source0 = 0;
    double source1 = 0;
    QPointF from;
    QPointF to;
    QBrush brush;

    bool matches(bool isVertical, int at, double start, double end, QPointF a, QPointF b) const
    {
        return vertical == isVertical && fixed == at && source0 == start && source1 == end && from == a &&
               to == b;
    }
};

// A rendered shadow: the shape drawn at `shape` inside an image with `margin` pixels of blur
// room on every side. `sliceX`/`sliceY` are the columns/rows that may be stretched (-1: none).
struct ShadowImage {
    QPixmap pixmap;
    QImage image; // the same pixels, for sampling the stretched row and column
    int margin = 0;
    int sliceX = -1;
    int sliceY = -1;
    // The four stretched edges' gradients, kept while the shape stays where it is: a clock's
    // second repaints part of an edge each second, and building a gradient of a hundred stops
    // costs more than drawing it.
    std::array<EdgeBrush, 4> edges;
    std::size_t nextEdge = 0;
};

QCache<ShadowKey, ShadowImage>& cache()
{
    // Cost in bytes; a dock needs a handful of shadows, a few megabytes are plenty.
    static QCache<ShadowKey, ShadowImage> shadows(8 * 1024 * 1024);
    return shadows;
}

// Box sizes for three passes that together approximate a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double m =
        std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) {
        sizes[i] = i < m ? lower : upper;
    }
    return sizes;
}

// One box pass of width 2r+1 over a line of `count` values `stride` apart.
void boxLine(uchar* line, int count, int stride, int r, std::vector<int>& scratch)
{
    scratch.resize(count);
    for (int i = 0; i < count; ++i) {
        scratch[i] = line[i * stride];
    }
    const int width = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i) {
        sum += (i >= 0 && i < count) ? scratch[i] : 0;
    }
    for (int i = 0; i < count; ++i) {
        line[i * stride] = static_cast<uchar>((sum + width / 2) / width);
        const int add = i + r + 1;
        const int remove = i - r;
        sum += (add < count ? scratch[add] : 0) - (remove >= 0 ? scratch[remove] : 0);
    }
}

} // namespace

void BlurredShadow::blurAlpha(QImage& image, double sigma)
{
    if (image.format() != QImage::Format_Alpha8 || !(sigma > 0.0)) {
        return;
    }
    std::vector<int> scratch;
    const int w = image.width();
    const int h = image.height();
    const int bpl = static_cast<int>(image.bytesPerLine());
    uchar* bits = image.bits();
    for (const int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        if (r <= 0) {
            continue;
        }
        for (int y = 0; y < h; ++y) {
            boxLine(bits + y * bpl, w, 1, r, scratch);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(bits + x, h, bpl, r, scratch);
        }
    }
}

void BlurredShadow::clearCache()
{
    cache().clear();
}

int BlurredShadow::cachedShadowCount()
{
    return cache().count();
}

void BlurredShadow::drawRoundedRect(QPainter& painter, const QRectF& input, double cornerRadius,
                                    const QColor& color, double blurRadius, QPointF offset)
{
    const QRectF rect = input.normalized();
    if (color.alpha() == 0 || rect.isEmpty()) {
        return;
    }
    // Work in device pixels so the shadow stays sharp at 2x and in the scaled-down preview.
    const QTransform& t = painter.worldTransform();
    const double transformScale = std::sqrt(std::abs(t.determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double scale = std::max(transformScale * dpr, 0.01);

    const double sigma = std::max(blurRadius, 0.0) / 2.0 * scale;
    const int margin = static_cast<int>(std::ceil(3.0 * sigma)) + 1;
    const double radius = ContinuousRoundedRect::effectiveRadius(rect, cornerRadius) * scale;
    const double extent = ContinuousRoundedRect::cornerExtent(rect, cornerRadius) * scale;
    const double width = rect.width() * scale;
    const double height = rect.height() * scale;
    // Beyond this size the middle of the shadow is uniform along that axis and is stretched.
    const double sliceLimit = std::ceil(2.0 * (extent + margin)) + 2.0;
    const double shapeWidth = width > sliceLimit ? sliceLimit : width;
    const double shapeHeight = height > sliceLimit ? sliceLimit : height;

    const ShadowKey key{qRound(shapeWidth * 4), qRound(shapeHeight * 4), qRound(radius * 4),
                        qRound(sigma * 4), color.rgba()};
    ShadowImage* shadow = cache().object(key);
    if (!shadow) {
        const int imageWidth = static_cast<int>(std::ceil(shapeWidth)) + 2 * margin;
        const int imageHeight = static_cast<int>(std::ceil(shapeHeight)) + 2 * margin;
        QImage mask(imageWidth, imageHeight, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPath(ContinuousRoundedRect::path(QRectF(margin, margin, shapeWidth, shapeHeight), radius));
        }
        blurAlpha(mask, sigma);
        QImage colored(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
        colored.fill(color);
        {
            QPainter p(&colored);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
        auto* made = new ShadowImage;
        made->pixmap = QPixmap::fromImage(colored);
        made->image = std::move(colored);
        made->margin = margin;
        made->sliceX = width > sliceLimit ? imageWidth / 2 : -1;
        made->sliceY = height > sliceLimit ? imageHeight / 2 : -1;
        const int cost = imageWidth * imageHeight * 8;
        cache().insert(key, made, cost);
        shadow = cache().object(key);
        if (!shadow) {
            return;
        }
    }

    // Nine slices: fixed corners, stretched middle row and column. Sizes in logical units.
    const QPixmap& pm = shadow->pixmap;
    const double m = shadow->margin / scale;
    QRectF outer = rect.translated(offset).adjusted(-m, -m, m, m);
    // The slices meet on whole device pixels: a corner and an edge meeting inside a pixel both
    // draw it (a dark line below the plate), and an edge laid between two rows of pixels comes out
    // lighter than its corner. Moving a blur by less than half a pixel shows nothing.
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0) {
        const auto snap = [dpr](double value, double factor, double shift) {
            return (std::round((value * factor + shift) * dpr) / dpr - shift) / factor;
        };
        outer = QRectF(QPointF(snap(outer.left(), t.m11(), t.dx()), snap(outer.top(), t.m22(), t.dy())),
                       QPointF(snap(outer.right(), t.m11(), t.dx()), snap(outer.bottom(), t.m22(), t.dy())));
    }
    struct Span {
        double source0, source1, target0, target1;
        bool stretched;
    };
    const auto spans = [&](int slice, int imageSize, double start, double length) {
        std::vector<Span> result;
        if (slice < 0) {
            result.push_back({0.0, double(imageSize), start, start + length, false});
            return result;
        }
        const double head = slice / scale;
        const double tail = (imageSize - slice - 1) / scale;
        result.push_back({0.0, double(slice), start, start + head, false});
        result.push_back({double(slice), double(slice + 1), start + head, start + length - tail, true});
        result.push_back(
            {double(slice + 1), double(imageSize), start + length - tail, start + length, false});
        return result;
    };
    // A stretched slice is uniform along its length, so it is a gradient across it (or one
    // colour where both directions are stretched): cheap fills instead of scaling an image.
    const QImage& image = shadow->image;
    const auto colorAt = [&](int x, int y) { return QColor::fromRgba(qUnpremultiply(image.pixel(x, y))); };
    const auto profile = [&](const Span& across, bool vertical, int fixed,
                             const QRectF& target) -> const QBrush& {
        const QPointF from =
            vertical ? QPointF(target.left(), across.target0) : QPointF(across.target0, target.top());
        const QPointF to =
            vertical ? QPointF(target.left(), across.target1) : QPointF(across.target1, target.top());
        for (const EdgeBrush& edge : shadow->edges) {
            if (edge.matches(vertical, fixed, across.source0, across.source1, from, to))
                return edge.brush;
        }
        QLinearGradient gradient(from, to);
        const int first = static_cast<int>(across.source0);
        const int last = static_cast<int>(across.source1) - 1;
        const double span = across.source1 - across.source0;
        for (int i = first; i <= last; ++i) {
            const double position = std::clamp((i + 0.5 - across.source0) / span, 0.0, 1.0);
            gradient.setColorAt(position, vertical ? colorAt(fixed, i) : colorAt(i, fixed));
        }
        gradient.setColorAt(0.0, vertical ? colorAt(fixed, first) : colorAt(first, fixed));
        gradient.setColorAt(1.0, vertical ? colorAt(fixed, last) : colorAt(last, fixed));
        EdgeBrush& kept = shadow->edges[shadow->nextEdge];
        shadow->nextEdge = (shadow->nextEdge + 1) % shadow->edges.size();
        kept = EdgeBrush{vertical, fixed, across.source0, across.source1, from, to, QBrush(gradient)};
        return kept.brush;
    };
    const auto columns = spans(shadow->sliceX, pm.width(), outer.left(), outer.width());
    const auto rows = spans(shadow->sliceY, pm.height(), outer.top(), outer.height());
    // A repaint of a small area (a clock's second) skips the pieces it cannot see.
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            const QRectF target(QPointF(column.target0, row.target0), QPointF(column.target1, row.target1));
            const QRectF source(QPointF(column.source0, row.source0), QPointF(column.source1, row.source1));
            if (!(target.width() > 0 && target.height() > 0) || (visible && !visible->intersects(target))) {
                continue;
            }
            if (column.stretched && row.stretched) {
                painter.fillRect(target, colorAt(shadow->sliceX, shadow->sliceY));
            } else if (column.stretched) {
                painter.fillRect(target, profile(row, true, shadow->sliceX, target));
            } else if (row.stretched) {
                painter.fillRect(target, profile(column, false, shadow->sliceY, target));
            } else {
                drawScaledPixmap(painter, target, pm, source);
            }
        }
    }
    painter.restore();
}

} // namespace orvik
