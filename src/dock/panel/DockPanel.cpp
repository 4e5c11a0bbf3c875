#include "dock/panel/DockPanel.h"

#include "dock/panel/WindowShaper.h"
#include "platform/PanelWindows.h"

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
        content->show();
    }
}

void DockPanel::prepareAsDock(platform::PanelWindows& windows)
{
    winId(); // the native window must exist before the desktop is told what it is
    if (QWindow* window = windowHandle())
        windows.prepareDockPanel(*window);
}

void DockPanel::resizeEvent(QResizeEvent* event)
{
    if (m_content)
        m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace orvik
