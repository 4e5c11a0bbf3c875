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

void DockPanel::placeAt(const QRect& frame)
{
    m_wanted = frame;
    m_corrections = 0;
    setGeometry(frame);
}

bool DockPanel::isPlaced() const
{
    return !m_wanted || geometry() == *m_wanted;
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
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool DockPanel::eventFilter(QObject* watched, QEvent* event)
{
    // By the time the window is exposed, where the window manager put it is known.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        checkPlacement();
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
