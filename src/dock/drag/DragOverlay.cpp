#include "dock/drag/DragOverlay.h"

#include "animation/AnimationDriver.h"
#include "animation/TimingCurve.h"
#include "dock/drag/PoofView.h"
#include "dock/panel/DockPanel.h"
#include "platform/Clock.h"
#include "platform/linux/x11/XcbPanelWindows.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace orvik {

struct DragOverlay::FrameAnimation {
    QPoint from;
    QPoint to;
    qint64 startMs = 0;
    std::function<void()> finish;
};

DragOverlay::DragOverlay(AnimationDriver& driver, platform::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
    , m_clock(clock)
{}

DragOverlay::~DragOverlay()
{
    m_driver.stop(this);
    delete m_panel;
}

DragOverlay& DragOverlay::shared()
{
    static auto* overlay = new DragOverlay(AnimationDriver::shared(), platform::Clock::system());
    return *overlay;
}

QRect DragOverlay::frameAt(const QPointF& screenPoint)
{
    const QPoint origin(static_cast<int>(std::lround(screenPoint.x() - size.width() / 2.0)),
                        static_cast<int>(std::lround(screenPoint.y() - size.height() / 2.0)));
    return QRect(origin, size);
}

QWidget* DragOverlay::content() const
{
    return m_panel ? m_panel->content() : nullptr;
}

bool DragOverlay::isShown() const
{
    return m_panel && m_panel->isVisible();
}

void DragOverlay::ensurePanel()
{
    if (m_panel)
        return;
    m_panel = new DockPanel();
    m_panel->setWindowTitle(QStringLiteral("Orvik Drag"));
    // Above the dock (raised on every show) and outside the window manager's stacking, and
    // the pointer passes through it.
    m_panel->setWindowFlags(m_panel->windowFlags() | Qt::X11BypassWindowManagerHint |
                            Qt::WindowTransparentForInput);
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel->setFixedSize(size);
    // After the flags, which make the native window anew.
    m_panel->prepareAsDragPicture(platform::XcbPanelWindows::shared());
    // xcompmgr -c casts a square shadow around a window the first time it maps it, whatever
    // its type and shape, and never again: that first time comes now, with nothing drawn and the
    // window cut to nothing, rather than under the first lifted icon.
    m_panel->show();
    m_panel->hide();
}

void DragOverlay::show(QWidget* content, const QPointF& screenPoint)
{
    Q_ASSERT(QThread::currentThread() == thread());
    ensurePanel();
    ++m_generation;
    m_poofTimer.reset();
    if (content)
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool wasShown = m_panel->isVisible();
    m_panel->setContent(content);
    m_panel->setGeometry(frameAt(screenPoint));
    m_panel->setWindowOpacity(1);
    // A window mapped anew comes up on top; one already shown is lifted again above whatever
    // rose since.
    m_panel->show();
    if (wasShown)
        m_panel->raise();
}

void DragOverlay::showPoof(const QPointF& screenPoint)
{
    show(new PoofView(m_driver), screenPoint);
    const quint64 generation = m_generation;
    m_poofTimer = m_clock.schedule(poofMs, false, [this, generation] {
        Q_ASSERT(QThread::currentThread() == thread());
        // A drag started since shows its lifted icon here now; that one stays.
        if (generation == m_generation)
            hide();
    });
}

void DragOverlay::hide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    m_panel->setContent(nullptr);
}

void DragOverlay::moveTo(const QPointF& screenPoint)
{
    if (m_panel)
        m_panel->setGeometry(frameAt(screenPoint));
}

void DragOverlay::animateFrame(const QPointF& screenPoint, std::function<void()> finish)
{
    if (!m_panel) {
        if (finish)
            finish();
        return;
    }
    auto animation = std::make_unique<FrameAnimation>();
    animation->from = m_panel->pos();
    animation->to = frameAt(screenPoint).topLeft();
    animation->startMs = m_driver.nowMs();
    animation->finish = std::move(finish);
    m_animation = std::move(animation);
    m_driver.run(this, [this](qint64 now) { return stepAnimation(now); });
}

bool DragOverlay::stepAnimation(qint64 nowMs)
{
    if (!m_animation)
        return false;
    const double t = (nowMs - m_animation->startMs) / (settleSeconds * 1000);
    const double progress = t >= 1 ? 1.0 : TimingCurve::snappy().value(t);
    const QPoint from = m_animation->from;
    const QPoint to = m_animation->to;
    const QPoint at(static_cast<int>(std::lround(from.x() + (to.x() - from.x()) * progress)),
                    static_cast<int>(std::lround(from.y() + (to.y() - from.y()) * progress)));
    if (m_panel)
        m_panel->move(at);
    if (t < 1)
        return true;
    std::function<void()> finish = std::move(m_animation->finish);
    m_animation.reset();
    const quint64 generation = m_generation;
    if (finish)
        finish();
    // The panel goes on a later turn than the commit, and only if it still shows this drag.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            hide();
    });
    return false;
}

} // namespace orvik
