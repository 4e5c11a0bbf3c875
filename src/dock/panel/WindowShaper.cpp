#include "dock/panel/WindowShaper.h"

#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/PanelWindows.h"
#include "platform/linux/x11/XcbCompositing.h"
#include "platform/linux/x11/XcbPanelWindows.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvik {

namespace {

// Every live shaper, for the windows that lie beneath one another.
QList<WindowShaper*>& liveShapers()
{
    static QList<WindowShaper*> shapers;
    return shapers;
}

quint64 nextStackOrder()
{
    static quint64 order = 0;
    return ++order;
}

// `rect` (device independent pixels) in device pixels, rounded outwards.
QRect toDevice(const QRect& rect, double ratio)
{
    if (ratio == 1)
        return rect;
    const int left = static_cast<int>(std::floor(rect.x() * ratio));
    const int top = static_cast<int>(std::floor(rect.y() * ratio));
    const int right = static_cast<int>(std::ceil((rect.x() + rect.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((rect.y() + rect.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRectF toLogical(const QRect& rect, double ratio)
{
    return QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio);
}

// The image a window's last repaint went into, as it reaches the screen; none before its first.
QImage* backingImage(const QWidget& window)
{
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(device);
}

// The first pixel from `x` on, before `end`, that is drawn (alpha at least `threshold`) when
// `drawn` is false, or undrawn when it is true; `end` when there is none. Four pixels at a time
// where the processor can: every repaint of a window cut to its outline is read through here.
int runEnd(const QRgb* line, int x, int end, uint threshold, bool drawn)
{
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi32(static_cast<int>(threshold) - 1);
    for (; x + 4 <= end; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i alphas = _mm_srli_epi32(pixels, 24);
        const int drawnMask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(alphas, below)));
        const int otherMask = drawn ? (~drawnMask & 0xf) : drawnMask;
        if (otherMask != 0)
            return x + std::countr_zero(static_cast<unsigned>(otherMask));
    }
#endif
    for (; x < end; ++x) {
        if (((line[x] >> 24) >= threshold) != drawn)
            return x;
    }
    return end;
}

} // namespace

// The window's topmost child, covering it whole and transparent to the pointer: it paints last
// in every repaint, after everything the window draws.
class WindowShaper::LastLayer final : public QWidget {
public:
    LastLayer(WindowShaper& shaper, QWidget& window)
        : QWidget(&window)
        , m_shaper(shaper)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.rect());
    }

protected:
    void paintEvent(QPaintEvent* event) override { m_shaper.finishPaint(*this, event->region()); }

private:
    WindowShaper& m_shaper;
};

WindowShaper::WindowShaper(QWidget& window)
    : WindowShaper(window, Services{&platform::XcbCompositing::shared(), &platform::XcbPanelWindows::shared(),
                                    &platform::Clock::system()})
{}

WindowShaper::WindowShaper(QWidget& window, Services services)
    : QObject(&window)
    , m_window(window)
    , m_services(services)
{
    Q_ASSERT(m_services.compositing && m_services.panelWindows && m_services.clock);
    liveShapers().append(this);
    m_window.installEventFilter(this);
    connect(m_services.compositing, &platform::Compositing::activeChanged, this,
            &WindowShaper::followCompositing);
    connect(m_services.compositing, &platform::Compositing::backgroundChanged, this, [this] {
        if (!isCutting())
            return;
        invalidateBackground();
        m_window.update();
    });
    if (!m_services.compositing->isActive())
        startCutting();
}

WindowShaper::~WindowShaper()
{
    liveShapers().removeOne(this);
}

bool WindowShaper::isCutting() const
{
    return m_lastLayer != nullptr;
}

void WindowShaper::followCompositing()
{
    if (m_services.compositing->isActive())
        stopCutting();
    else
        startCutting();
}

void WindowShaper::startCutting()
{
    if (isCutting())
        return;
    m_lastLayer = new LastLayer(*this, m_window);
    m_lastLayer->show();
    m_lastLayer->raise();
    m_outline = QRegion();
    m_sent = QRegion();
    m_sentValid = false;
    invalidateBackground();
    if (m_window.isVisible()) {
        cutBeforeShowing();
        m_window.update();
    }
}

void WindowShaper::stopCutting()
{
    if (!isCutting())
        return;
    delete m_lastLayer;
    m_shrinkTimer.reset();
    m_outline = QRegion();
    m_sent = QRegion();
    m_sentValid = false;
    m_background = QImage();
    showWhole();
    // Drawn again without anything beneath: the compositor shows what lies there.
    m_window.update();
}

void WindowShaper::showWhole()
{
    if (QWindow* handle = m_window.windowHandle())
        m_services.panelWindows->setVisibleRegion(*handle, QRegion(deviceRect()));
}

bool WindowShaper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped: the first picture on screen is already cut.
        m_stackOrder = nextStackOrder();
        if (isCutting())
            cutBeforeShowing();
        else
            showWhole();
        break;
    case QEvent::ZOrderChange:
        if (m_window.isVisible())
            m_stackOrder = nextStackOrder();
        break;
    case QEvent::Move:
    case QEvent::ScreenChangeInternal:
        // What lies beneath moved with it.
        if (isCutting()) {
            invalidateBackground();
            m_window.update();
        }
        break;
    case QEvent::Resize:
        if (m_lastLayer)
            m_lastLayer->setGeometry(m_window.rect());
        invalidateBackground();
        if (!isCutting())
            showWhole();
        break;
    case QEvent::ChildAdded:
        // A child added later would stack above the last layer.
        if (m_lastLayer && static_cast<QChildEvent*>(event)->child()->isWidgetType() &&
            static_cast<QChildEvent*>(event)->child() != m_lastLayer)
            m_lastLayer->raise();
        break;
    default:
        break;
    }
    return false;
}

QPoint WindowShaper::deviceOrigin(const QWidget& window)
{
    const double ratio = window.devicePixelRatioF();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    return QPoint(static_cast<int>(std::lround(origin.x() * ratio)),
                  static_cast<int>(std::lround(origin.y() * ratio)));
}

QPoint WindowShaper::deviceOrigin() const
{
    return deviceOrigin(m_window);
}

QRect WindowShaper::deviceRect() const
{
    return toDevice(m_window.rect(), m_window.devicePixelRatioF());
}

void WindowShaper::invalidateBackground()
{
    m_backgroundValid = false;
}

void WindowShaper::ensureBackground()
{
    if (m_backgroundValid)
        return;
    m_backgroundValid = true;
    m_background = m_services.compositing->background(QRect(deviceOrigin(), deviceRect().size()));
    if (!m_background.isNull())
        m_background.setDevicePixelRatio(m_window.devicePixelRatioF());
}

int WindowShaper::minimumAlpha() const
{
    return m_background.isNull() ? bareAlpha : edgeAlpha;
}

void WindowShaper::cutBeforeShowing()
{
    if (!isCutting() || m_rendering || m_window.size().isEmpty())
        return;
    ensureBackground();
    const double ratio = m_window.devicePixelRatioF();
    QImage image(deviceRect().size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    m_rendering = true;
    m_window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    m_rendering = false;
    m_outline = opaqueRegion(image, image.rect(), minimumAlpha());
    m_sent = m_outline;
    m_sentValid = true;
    m_shrinkTimer.reset();
    sendVisibleRegion();
}

void WindowShaper::finishPaint(QWidget& layer, const QRegion& region)
{
    if (!isCutting() || m_rendering)
        return;
    QImage* image = backingImage(m_window);
    if (!image)
        return;
    QPainter painter(&layer);
    // Only a repaint on its way to the screen: not a grab or a render into a picture.
    if (!painter.paintEngine() || painter.paintEngine()->paintDevice() != image)
        return;
    const double ratio = image->devicePixelRatio();
    QRegion deviceArea;
    for (const QRect& rect : region)
        deviceArea += toDevice(rect, ratio).intersected(image->rect());
    if (deviceArea.isEmpty())
        return;
    ensureBackground();

    QRegion painted;
    const int minimum = minimumAlpha();
    for (const QRect& rect : deviceArea)
        painted += opaqueRegion(*image, rect, minimum);
    cutTo(m_outline.subtracted(deviceArea).united(painted));

    // Beneath what the window drew, nearest first.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setClipRegion(region);
    drawBeneath(painter, deviceArea);
    if (!m_background.isNull())
        painter.drawImage(QPointF(0, 0), m_background);
    painter.end();
    repaintAbove(deviceArea);
}

void WindowShaper::drawBeneath(QPainter& painter, const QRegion& deviceArea) const
{
    const QPoint origin = deviceOrigin();
    const double ratio = m_window.devicePixelRatioF();
    const auto draw = [&](const QWidget& other, const QRegion& shown) {
        const QImage* image = backingImage(other);
        if (!image)
            return;
        const QPoint offset = deviceOrigin(other) - origin;
        for (const QRect& rect : shown.translated(offset).intersected(deviceArea))
            painter.drawImage(toLogical(rect, ratio), *image, QRectF(rect.translated(-offset)));
    };
    std::vector<const WindowShaper*> below;
    for (const WindowShaper* shaper : std::as_const(liveShapers())) {
        if (shaper != this && shaper->isCutting() && shaper->m_sentValid && shaper->m_window.isVisible() &&
            shaper->m_stackOrder < m_stackOrder)
            below.push_back(shaper);
    }
    std::sort(below.begin(), below.end(),
              [](const WindowShaper* a, const WindowShaper* b) { return a->m_stackOrder > b->m_stackOrder; });
    for (const WindowShaper* shaper : below)
        draw(shaper->m_window, shaper->m_sent);
    // The window a popover belongs to, when it is an ordinary one (the settings window).
    const QWidget* owner = m_window.parentWidget() ? m_window.parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() &&
        std::none_of(liveShapers().cbegin(), liveShapers().cend(),
                     [owner](const WindowShaper* shaper) { return &shaper->m_window == owner; }))
        draw(*owner, QRegion(toDevice(owner->rect(), owner->devicePixelRatioF())));
}

void WindowShaper::repaintAbove(const QRegion& deviceArea) const
{
    const QPoint origin = deviceOrigin();
    for (const WindowShaper* shaper : std::as_const(liveShapers())) {
        if (shaper == this || !shaper->isCutting() || !shaper->m_window.isVisible() ||
            shaper->m_stackOrder < m_stackOrder)
            continue;
        const QRegion there =
            deviceArea.translated(origin - shaper->deviceOrigin()).intersected(shaper->deviceRect());
        const double ratio = shaper->m_window.devicePixelRatioF();
        for (const QRect& rect : there)
            shaper->m_window.update(toLogical(rect, ratio).toAlignedRect());
    }
}

void WindowShaper::cutTo(const QRegion& outline)
{
    m_outline = outline;
    const QRegion within = m_sent.intersected(deviceRect());
    if (!m_sentValid || !m_outline.subtracted(within).isEmpty()) {
        // Grown at once: nothing drawn may be cut off.
        m_sent = m_sentValid ? grownCut(within, m_outline, deviceRect()) : m_outline;
        m_sentValid = true;
        sendVisibleRegion();
    }
    if (m_sent == m_outline) {
        m_shrinkTimer.reset();
        return;
    }
    // Shrunk once the window keeps still: one timer waits for that, however many repaints come.
    m_lastChangeMs = m_services.clock->monotonicMs();
    if (!m_shrinkTimer || !m_shrinkTimer->isActive())
        scheduleShrink(shrinkDelayMs);
}

void WindowShaper::scheduleShrink(int delayMs)
{
    m_shrinkTimer = m_services.clock->schedule(delayMs, false, [this] {
        const qint64 still = m_services.clock->monotonicMs() - m_lastChangeMs;
        if (still < shrinkDelayMs) {
            scheduleShrink(static_cast<int>(shrinkDelayMs - still));
            return;
        }
        if (!isCutting() || m_sent == m_outline)
            return;
        m_sent = m_outline;
        sendVisibleRegion();
    });
}

void WindowShaper::sendVisibleRegion()
{
    if (QWindow* handle = m_window.windowHandle())
        m_services.panelWindows->setVisibleRegion(*handle, m_sent);
}

QRegion WindowShaper::grownCut(const QRegion& cut, const QRegion& outline, const QRect& bounds)
{
    const auto cellStart = [](int v) {
        return v >= 0 ? v / growthCell * growthCell : -((growthCell - 1 - v) / growthCell * growthCell);
    };
    QRegion grown = cut;
    for (const QRect& rect : outline.subtracted(cut)) {
        const int left = cellStart(rect.left());
        const int top = cellStart(rect.top());
        grown += QRect(left, top, cellStart(rect.right()) + growthCell - left,
                       cellStart(rect.bottom()) + growthCell - top)
                     .intersected(bounds);
    }
    return grown;
}

QRegion WindowShaper::opaqueRegion(const QImage& image, const QRect& area, int minimumAlpha)
{
    const QRect within = area.intersected(image.rect());
    if (within.isEmpty())
        return {};
    if (!image.hasAlphaChannel())
        return within;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return opaqueRegion(image.copy(within).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                            QRect(QPoint(0, 0), within.size()), minimumAlpha)
            .translated(within.topLeft());

    // Rows with the same runs of drawn pixels make one band of rectangles, as QRegion keeps them.
    const uint threshold = static_cast<uint>(std::clamp(minimumAlpha, 1, 255));
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band;
    std::vector<std::pair<int, int>> row;
    int bandTop = within.top();
    const auto closeBand = [&](int bottom) {
        for (const auto& [left, right] : band)
            rects.emplace_back(left, bandTop, right - left, bottom - bandTop);
    };
    const int end = within.right() + 1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        row.clear();
        int x = within.left();
        while (x < end) {
            x = runEnd(line, x, end, threshold, false);
            if (x == end)
                break;
            const int start = x;
            x = runEnd(line, x, end, threshold, true);
            row.emplace_back(start, x);
        }
        if (row != band) {
            closeBand(y);
            band.swap(row);
            bandTop = y;
        }
    }
    closeBand(within.bottom() + 1);
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace orvik
