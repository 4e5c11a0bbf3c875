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

// Draws the pixels of `image` (device pixels, placed at the window's origin) in `deviceArea`.
void drawPixels(QPainter& painter, const QImage& image, const QRegion& deviceArea, double ratio)
{
    for (const QRect& rect : deviceArea)
        painter.drawImage(toLogical(rect, ratio), image, QRectF(rect));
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
    connect(m_services.compositing, &platform::Compositing::windowsChanged, this,
            &WindowShaper::followWindowsBeneath);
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

void WindowShaper::setCutUnderCompositor(bool cut)
{
    if (m_cutUnderCompositor == cut)
        return;
    m_cutUnderCompositor = cut;
    if (m_services.compositing->isActive()) {
        stopCutting();
        if (cut)
            startCutting();
    }
}

void WindowShaper::followCompositing()
{
    // A window cut under a compositor as well is cut anew: what lies beneath is laid by the
    // compositor now, or by the window itself.
    if (m_cutUnderCompositor && isCutting() && m_composited != m_services.compositing->isActive())
        stopCutting();
    if (m_services.compositing->isActive() && !m_cutUnderCompositor)
        stopCutting();
    else
        startCutting();
}

void WindowShaper::startCutting()
{
    if (isCutting())
        return;
    m_composited = m_services.compositing->isActive();
    m_lastLayer = new LastLayer(*this, m_window);
    m_lastLayer->show();
    m_lastLayer->raise();
    m_outline = QRegion();
    m_sent = QRegion();
    m_sentValid = false;
    invalidateBackground();
    // Shown already, the window hides what lies beneath it.
    forgetBeneath();
    if (m_window.isVisible()) {
        cutBeforeShowing(false);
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
    m_bare = QRegion();
    forgetBeneath();
    m_beneath = QImage();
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
            cutBeforeShowing(true);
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
            forgetBeneath();
            repaintMoved();
        }
        break;
    case QEvent::Resize:
        if (m_lastLayer)
            m_lastLayer->setGeometry(m_window.rect());
        invalidateBackground();
        forgetBeneath();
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

void WindowShaper::repaintMoved()
{
    // The X server moves the window with the picture it holds, and that picture has laid
    // beneath it what lay beneath the window where it stood: after a long move (the pointer went
    // on while a frame came late) the plate of the dock it left, or another stretch of wallpaper,
    // would show around what it draws until the next repaint. The picture for the new place and
    // its cut follow the move at once, in the same stream of requests. Under a compositor
    // nothing is laid beneath: the picture moves as it is.
    if (m_window.isVisible() && !m_composited)
        m_window.repaint();
    else
        m_window.update();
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
    if (m_composited) {
        m_background = QImage();
        m_bare = QRegion();
        return;
    }
    m_background = m_services.compositing->background(QRect(deviceOrigin(), deviceRect().size()));
    if (!m_background.isNull())
        m_background.setDevicePixelRatio(m_window.devicePixelRatioF());
    m_bare = bareBackground();
}

QRegion WindowShaper::bareBackground() const
{
    if (m_background.isNull())
        return {};
    // The dock's own windows hide nothing for good: they are cut to what they draw, and what
    // they draw is laid beneath from their own pictures.
    QList<quint32> own;
    for (const WindowShaper* shaper : std::as_const(liveShapers())) {
        if (const WId id = shaper->m_window.internalWinId())
            own.append(static_cast<quint32>(id));
    }
    const QRect area(deviceOrigin(), deviceRect().size());
    return m_services.compositing->bareBackground(area, own).translated(-area.topLeft());
}

void WindowShaper::followWindowsBeneath()
{
    if (!isCutting() || !m_backgroundValid || m_background.isNull())
        return;
    if (!m_window.isVisible()) {
        // Asked again when it shows.
        invalidateBackground();
        return;
    }
    const QRegion bare = bareBackground();
    if (bare == m_bare)
        return;
    m_bare = bare;
    // What was read beneath may be another window's by now, or the wallpaper a window covers.
    forgetBeneath();
    m_window.update();
}

void WindowShaper::forgetBeneath()
{
    m_beneathRead = QRegion();
}

void WindowShaper::readBeneath(const QRegion& deviceArea)
{
    if (deviceArea.isEmpty())
        return;
    const QRect bounds = deviceArea.boundingRect();
    const QImage shown = m_services.compositing->screen(bounds.translated(deviceOrigin()));
    if (shown.isNull())
        return;
    if (m_beneath.size() != deviceRect().size()) {
        m_beneath = QImage(deviceRect().size(), QImage::Format_RGB32);
        m_beneathRead = QRegion();
    }
    QPainter painter(&m_beneath);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(deviceArea);
    painter.drawImage(bounds.topLeft(), shown);
    m_beneathRead += deviceArea;
}

QRegion WindowShaper::outlineIn(const QImage& image, const QRect& area, const QRegion& known)
{
    const QRegion inKnown = known.intersected(area);
    QRegion outline;
    for (const QRect& rect : inKnown)
        outline += opaqueRegion(image, rect, edgeAlpha);
    for (const QRect& rect : QRegion(area).subtracted(inKnown))
        outline += opaqueRegion(image, rect, bareAlpha);
    return outline;
}

void WindowShaper::cutBeforeShowing(bool beneathUnmapped)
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
    const QRegion known = knownBeneath(windowsBeneath());
    // Not mapped yet, the window hides nothing: what the screen shows is what lies beneath.
    if (beneathUnmapped)
        readBeneath(QRegion(image.rect()).subtracted(known));
    m_outline = outlineIn(image, image.rect(), known);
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
    const std::vector<Beneath> beneath = windowsBeneath();
    const QRegion known = knownBeneath(beneath);

    // Repainted pixels where another program's window may lie beneath.
    const QRegion unknown = deviceArea.subtracted(known);

    QRegion painted;
    for (const QRect& rect : deviceArea)
        painted += outlineIn(*image, rect, known);
    cutTo(m_outline.subtracted(deviceArea).united(painted), deviceArea, known, unknown);

    // Beneath what the window drew, nearest first.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setClipRegion(region);
    drawBeneath(painter, deviceArea, beneath);
    drawPixels(painter, m_background, deviceArea.intersected(m_bare), ratio);
    // The undrawn pixels a grown cut shows over another window until it shrinks show what the
    // screen showed there before, without the faint pixels drawn there: the same as once they
    // are cut away, not a shadow in the cut's squares.
    if (!unknown.isEmpty()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        drawPixels(painter, m_beneath,
                   unknown.intersected(m_sent).intersected(m_beneathRead).subtracted(painted), ratio);
    }
    painter.end();
    repaintAbove(deviceArea);
}

QRegion WindowShaper::knownBeneath(const std::vector<Beneath>& beneath) const
{
    if (m_composited)
        return deviceRect();
    QRegion known = m_bare;
    for (const Beneath& window : beneath)
        known += window.shown;
    return known;
}

std::vector<WindowShaper::Beneath> WindowShaper::windowsBeneath() const
{
    std::vector<Beneath> beneath;
    if (m_composited)
        return beneath;
    const QPoint origin = deviceOrigin();
    const auto add = [&](const QWidget& other, const QRegion& shown) {
        if (backingImage(other))
            beneath.push_back({&other, shown.translated(deviceOrigin(other) - origin)});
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
        add(shaper->m_window, shaper->m_sent);
    // The window a popover belongs to, when it is an ordinary one (the settings window).
    const QWidget* owner = m_window.parentWidget() ? m_window.parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() &&
        std::none_of(liveShapers().cbegin(), liveShapers().cend(),
                     [owner](const WindowShaper* shaper) { return &shaper->m_window == owner; }))
        add(*owner, QRegion(toDevice(owner->rect(), owner->devicePixelRatioF())));
    return beneath;
}

void WindowShaper::drawBeneath(QPainter& painter, const QRegion& deviceArea,
                               const std::vector<Beneath>& beneath) const
{
    const QPoint origin = deviceOrigin();
    const double ratio = m_window.devicePixelRatioF();
    for (const Beneath& window : beneath) {
        const QImage* image = backingImage(*window.window);
        const QPoint offset = deviceOrigin(*window.window) - origin;
        for (const QRect& rect : window.shown.intersected(deviceArea))
            painter.drawImage(toLogical(rect, ratio), *image, QRectF(rect.translated(-offset)));
    }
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

void WindowShaper::cutTo(const QRegion& outline, const QRegion& deviceArea, const QRegion& known,
                         const QRegion& unknown)
{
    m_outline = outline;
    if (m_background.isNull()) {
        // Nothing to lay beneath: every pixel of the cut the window does not draw shows black, so
        // the cut is the outline itself, grown and shrunk with every repaint that changes it.
        m_shrinkTimer.reset();
        if (!m_sentValid || m_sent != m_outline) {
            m_sent = m_outline;
            m_sentValid = true;
            sendVisibleRegion();
        }
        return;
    }
    const QRect bounds = deviceRect();
    const QRegion within = m_sent.intersected(bounds);
    if (!m_sentValid) {
        m_sent = m_outline;
        m_sentValid = true;
        sendVisibleRegion();
    } else {
        // Undrawn pixels with nothing known to lay beneath them would show black: they go at once.
        QRegion cut = within;
        if (!unknown.isEmpty())
            cut -= within.intersected(unknown).subtracted(m_outline).subtracted(m_beneathRead);
        if (!m_outline.subtracted(cut).isEmpty()) {
            // Grown at once: nothing drawn may be cut off. Beyond what was just painted, cells take
            // in only pixels that have what lies beneath laid under them already.
            const QRegion grown =
                grownCut(cut, m_outline, bounds).intersected(cut.united(deviceArea).united(known));
            const QRegion overWindows = grown.subtracted(cut).subtracted(known);
            readBeneath(overWindows);
            // Where the screen could not be read, only what is drawn.
            cut = grown.subtracted(overWindows.subtracted(m_beneathRead)).united(m_outline);
        }
        if (cut != within) {
            m_sent = cut;
            sendVisibleRegion();
        }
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
