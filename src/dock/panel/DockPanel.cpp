#include "dock/panel/DockPanel.h"

#include "dock/panel/WindowShaper.h"
#include "platform/Clock.h"
#include "platform/PanelWindows.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace orvik {

DockPanel::DockPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Qt shows tooltips only in the active window, and a panel never becomes one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    m_shaper = new WindowShaper(*this);
}

DockPanel::~DockPanel() = default;

void DockPanel::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->setVisible(!m_holding);
    }
}

void DockPanel::prepareAsDock(platform::PanelWindows& windows)
{
    winId(); // the native window must exist before the desktop is told what it is
    m_windows = &windows;
    if (QWindow* window = windowHandle()) {
        windows.prepareDockPanel(*window);
        window->installEventFilter(this);
    }
}

void DockPanel::prepareAsDragPicture(platform::PanelWindows& windows)
{
    winId();
    if (QWindow* window = windowHandle())
        windows.prepareDragWindow(*window);
    m_shaper->setCutUnderCompositor(true);
}

void DockPanel::placeAt(const QRect& frame)
{
    m_wanted = frame;
    m_corrections = 0;
    QWindow* window = windowHandle();
    // Qt takes a geometry it sets as granted; where the window manager decides, the answer is
    // awaited instead, so the content is never laid out for a size the window does not get.
    if (!(m_placedByWindowManager && isVisible() && window && m_windows &&
          m_windows->requestGeometry(*window, frame)))
        setGeometry(frame);
    scheduleVerify();
}

bool DockPanel::isPlaced() const
{
    return !m_wanted || m_placedByWindowManager || geometry() == *m_wanted;
}

void DockPanel::scheduleVerify()
{
    if (!m_windows || !isVisible())
        return;
    m_verify = platform::Clock::system().schedule(verifyDelayMs, false, [this] { verifyPlacement(); });
}

void DockPanel::verifyPlacement()
{
    QWindow* window = windowHandle();
    if (!isVisible() || !m_wanted || !window || !window->isExposed() || !m_windows)
        return;
    if (m_windows->isAwaitingWindowManager(*window)) {
        scheduleVerify();
        return;
    }
    const std::optional<QRect> placed = m_windows->placedGeometry(*window);
    if (!placed)
        return;
    if (*placed == geometry()) {
        // Qt knows where the window is; a window manager that kept it elsewhere after every
        // correction decides where it stands.
        if (*placed != *m_wanted && m_corrections >= mostCorrections && !m_placedByWindowManager) {
            m_placedByWindowManager = true;
            releaseContent();
        }
        return;
    }
    // Qt believes a request the window manager never granted.
    if (!m_placedByWindowManager && m_corrections < mostCorrections) {
        ++m_corrections;
        setGeometry(*m_wanted);
        scheduleVerify();
        return;
    }
    // Taken as the panel's own: Qt then lays the content out in what the window really is.
    m_placedByWindowManager = true;
    setGeometry(*placed);
    releaseContent();
}

bool DockPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, so nothing is drawn before the hold starts.
        if (m_windows && windowHandle() && m_windows->isManaged(*windowHandle()))
            holdContent();
        break;
    case QEvent::Hide:
        releaseContent();
        // Shown again, the window is managed afresh.
        m_placedByWindowManager = false;
        m_verify.reset();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool DockPanel::eventFilter(QObject* watched, QEvent* event)
{
    // By the time the window is exposed, where the window manager put it is known.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        checkPlacement();
        scheduleVerify();
    }
    return QWidget::eventFilter(watched, event);
}

void DockPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        checkPlacement();
}

void DockPanel::resizeEvent(QResizeEvent* event)
{
    if (m_content)
        m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
    emit resized();
    if (isVisible())
        checkPlacement();
}

void DockPanel::checkPlacement()
{
    if (isPlaced()) {
        if (m_holding && isPlacedOnScreen())
            releaseContent();
        return;
    }
    if (m_correctionQueued || m_corrections >= mostCorrections)
        return;
    // Asked again on the next turn, once the window manager's events of this move are in.
    m_correctionQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_correctionQueued = false;
        if (!isVisible() || isPlaced() || m_corrections >= mostCorrections)
            return;
        ++m_corrections;
        setGeometry(*m_wanted);
        scheduleVerify();
    });
}

bool DockPanel::isPlacedOnScreen() const
{
    QWindow* window = windowHandle();
    if (!window || !window->isExposed())
        return false;
    if (!m_windows)
        return true;
    // What Qt believes after a request is the request; the server tells whether it was granted.
    const std::optional<QRect> placed = m_windows->placedGeometry(*window);
    return !m_windows->isAwaitingWindowManager(*window) && (!placed || !m_wanted || *placed == *m_wanted);
}

void DockPanel::holdContent()
{
    m_holding = true;
    if (m_content)
        m_content->hide();
    platform::Clock& clock = platform::Clock::system();
    // What the window manager answers may come without moving the window: looked at every frame.
    m_holdCheck = clock.schedule(holdCheckMs, true, [this] { checkPlacement(); });
    // A window manager that keeps the panel elsewhere still gets it shown, where it put it.
    m_holdTimer = clock.schedule(placementWaitMs, false, [this] { releaseContent(); });
}

void DockPanel::releaseContent()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_holdTimer.reset();
    m_holdCheck.reset();
    if (m_content)
        m_content->show();
}

} // namespace orvik
