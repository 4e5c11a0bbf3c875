/*
 * Draws through an ordinary QPainter onto a QImage while enforcing two limits: a PictureDeadline,
 * and a work bound per shape measured by ShapeWork. BoundedCanvas is the paint device a caller's
 * painter opens. Its engine copies that painter's state onto a second painter on the image and
 * passes each drawing on only while neither limit has been hit. Once a limit is hit, the engine
 * refuses every later drawing and ranOut() stays true, so the caller can tell a cut picture from a
 * whole one.
 */
#include "platform/linux/themes/BoundedCanvas.h"

#include "platform/linux/themes/ShapeWork.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvik::platform {

// Hands every drawing to a painter on the image, with the state the drawing painter set, until
// the deadline has passed or a shape would cost more than its bound.
class BoundedEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating gradients, transforms and the like with
    // simpler calls.
    BoundedEngine(QImage& image, const PictureDeadline& deadline, double largestShapeWork)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_image(image)
        , m_deadline(deadline)
        , m_largestShapeWork(largestShapeWork)
    {}

    // The device QPainter passes is ignored: the inner painter opens the image itself, and end()
    // closes it.
    bool begin(QPaintDevice*) override { return m_painter.begin(&m_image); }
    bool end() override { return m_painter.end(); }
    Type type() const override { return QPaintEngine::User; }
    bool ranOut() const { return m_ranOut; }

    // Only the parts of the state QPainter marks as changed are copied, so the inner painter
    // matches the outer one at each drawing.
    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        // The transform first: a clip is given in the coordinates of the transform it was set under.
        if (dirty & DirtyTransform)
            m_painter.setTransform(state.transform());
        if (dirty & DirtyPen)
            m_painter.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            m_painter.setFont(state.font());
        if (dirty & DirtyBackground)
            m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyHints)
            m_painter.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_painter.setOpacity(state.opacity());
        if (dirty & DirtyClipPath)
            m_painter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipRegion)
            m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_painter.setClipping(state.isClipEnabled());
    }

    // A path counts as filled when a brush is set. ShapeWork gets the pen in every case.
    void drawPath(const QPainterPath& path) override
    {
        if (mayDraw() && mayDrawShape(path, m_painter.brush().style() != Qt::NoBrush))
            m_painter.drawPath(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (!mayDraw())
            return;
        QPainterPath shape;
        // Polygons go through the same measure as paths; a polyline stays open and unfilled.
        shape.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode)
            shape.closeSubpath();
        if (!mayDrawShape(shape, mode != PolylineMode && m_painter.brush().style() != Qt::NoBrush))
            return;
        switch (mode) {
        case PolylineMode:
            m_painter.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_painter.drawConvexPolygon(points, count);
            break;
        case OddEvenMode:
            m_painter.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case WindingMode:
            m_painter.drawPolygon(points, count, Qt::WindingFill);
            break;
        }
    }

    // Pixmaps and images are bounded only by the deadline; their cost is not measured.
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        if (mayDraw())
            m_painter.drawPixmap(target, pixmap, source);
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        if (mayDraw())
            m_painter.drawImage(target, image, source, flags);
    }

private:
    bool mayDraw()
    {
        // Sticky: after one refusal every later drawing is refused, even one that would fit.
        m_ranOut = m_ranOut || m_deadline.passed();
        return !m_ranOut;
    }

    // Whether `shape`, drawn with the painter's pen and transform, costs no more than its bound.
    bool mayDrawShape(const QPainterPath& shape, bool filled)
    {
        const double work =
            ShapeWork::of(shape, m_painter.transform(), m_painter.pen(), filled, m_image.size());
        // Written as !(work <= bound) so that a work of NaN also counts as too much.
        m_ranOut = m_ranOut || !(work <= m_largestShapeWork);
        return !m_ranOut;
    }

    QImage& m_image;
    const PictureDeadline& m_deadline;
    const double m_largestShapeWork;
    QPainter m_painter;
    bool m_ranOut = false;
};

BoundedCanvas::BoundedCanvas(QImage& image, const PictureDeadline& deadline, double largestShapeWork)
    : m_image(image)
    , m_engine(std::make_unique<BoundedEngine>(image, deadline, largestShapeWork))
{}

BoundedCanvas::~BoundedCanvas() = default;

// QPainter draws on this device through this one engine, made together with the canvas.
QPaintEngine* BoundedCanvas::paintEngine() const
{
    return m_engine.get();
}

bool BoundedCanvas::ranOut() const
{
    return m_engine->ranOut();
}

int BoundedCanvas::metric(PaintDeviceMetric metric) const
{
    // Every metric is the image's, so the outer painter sees the image's size, depth and
    // resolution.
    switch (metric) {
    case PdmWidth:
        return m_image.width();
    case PdmHeight:
        return m_image.height();
    case PdmWidthMM:
        return m_image.widthMM();
    case PdmHeightMM:
        return m_image.heightMM();
    case PdmNumColors:
        return m_image.colorCount();
    case PdmDepth:
        return m_image.depth();
    case PdmDpiX:
        return m_image.logicalDpiX();
    case PdmDpiY:
        return m_image.logicalDpiY();
    case PdmPhysicalDpiX:
        return m_image.physicalDpiX();
    case PdmPhysicalDpiY:
        return m_image.physicalDpiY();
    case PdmDevicePixelRatio:
        // This metric is an integer, so a ratio of 1.5 reads as 1 here. The scaled one below keeps
        // the fraction, as 1.5 times devicePixelRatioFScale().
        return int(m_image.devicePixelRatio());
    case PdmDevicePixelRatioScaled:
        return int(m_image.devicePixelRatio() * devicePixelRatioFScale());
    }
    // Metrics not listed fall back to QPaintDevice's defaults.
    return QPaintDevice::metric(metric);
}

} // namespace orvik::platform
