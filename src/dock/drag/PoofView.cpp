#include "dock/drag/PoofView.h"

#include "animation/AnimationDriver.h"
#include "animation/TimingCurve.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvik {

namespace {

double mix(double from, double to, double t)
{
    return from + (to - from) * t;
}

// A circle of `diameter` whose edge is softened over `blur` on both sides: QPainter has no
// blur filter, and a radial fade reads the same at these sizes.
void paintSoftCircle(QPainter& painter, const QPointF& centre, double diameter, double blur, double alpha)
{
    if (!(diameter > 0) || !(alpha > 0))
        return;
    const double radius = diameter / 2;
    const double outer = radius + blur;
    const double inner = std::max(0.0, radius - blur);
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, alpha));
    gradient.setColorAt(inner / outer, QColor::fromRgbF(1, 1, 1, alpha));
    gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

} // namespace

PoofView::PoofView(AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , m_driver(driver)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PoofView::~PoofView()
{
    m_driver.stop(this);
}

double PoofView::progressAt(double seconds)
{
    return TimingCurve::easeOut().value(std::clamp(seconds / duration, 0.0, 1.0));
}

double PoofView::progress() const
{
    if (m_startMs < 0)
        return 0;
    return progressAt((m_driver.nowMs() - m_startMs) / 1000.0);
}

PoofView::Layer PoofView::particle(int index, double progress)
{
    const double angle = 2 * std::numbers::pi * index / particleCount;
    const double distance = mix(6, 34, progress);
    Layer layer;
    // Particle 0 to the right, then clockwise on the screen (y grows downwards).
    layer.offset = QPointF(distance * std::cos(angle), distance * std::sin(angle));
    layer.diameter = 14 * mix(1.1, 0.3, progress);
    layer.blur = mix(0.5, 3, progress);
    layer.alpha = 0.9 * (1 - progress);
    return layer;
}

PoofView::Layer PoofView::core(double progress)
{
    Layer layer;
    layer.diameter = mix(22, 50, progress);
    layer.blur = 4;
    layer.alpha = mix(0.85, 0, progress) * (1 - progress);
    return layer;
}

void PoofView::paint(QPainter& painter, const QPointF& centre, double progress)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < particleCount; ++i) {
        const Layer layer = particle(i, progress);
        paintSoftCircle(painter, centre + layer.offset, layer.diameter, layer.blur, layer.alpha);
    }
    const Layer middle = core(progress);
    paintSoftCircle(painter, centre, middle.diameter, middle.blur, middle.alpha);
    painter.restore();
}

void PoofView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_startMs >= 0)
        return;
    m_startMs = m_driver.nowMs();
    m_driver.run(this, [this](qint64 now) {
        update();
        return now - m_startMs < static_cast<qint64>(duration * 1000);
    });
}

void PoofView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), progress());
}

} // namespace orvik
