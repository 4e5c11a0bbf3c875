/*
 * Shows a frameless, translucent pop-up card with an arrow, placed against an anchor rectangle and
 * kept inside the available area of the screen under that anchor. popUp() and popUpBelow() store
 * the anchor and the arrow edge, then showPlaced() calls place(). place() sets the layout margins
 * for the arrow, sizes the window to its content, positions it and aims the arrow. Later size
 * changes, from a LayoutRequest or a resize, run place() again, and m_placing stops it from
 * re-entering itself. Show, hide, close and destruction keep DockActivity's open-popover count
 * balanced through m_counted, and runWhileSetAside() hides the window without lowering that count.
 */
#include "dock/panel/PopoverWindow.h"

#include "dock/panel/DockActivity.h"
#include "dock/panel/WindowShaper.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

// Light text on the card colours. It is applied to the popover, so content widgets that use the
// palette pick up the dark look.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, UIPalette::cardBackground());
    palette.setColor(QPalette::Base, UIPalette::windowBackground());
    palette.setColor(QPalette::AlternateBase, UIPalette::sidebarBackground());
    palette.setColor(QPalette::Button, UIPalette::cardBackground().lighter(130));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, QColor(236, 236, 240));
    // Disabled controls (a size editor's Reset with nothing to reset) must look disabled.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(236, 236, 240, 90));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 158));
    palette.setColor(QPalette::Highlight, UIPalette::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, UIPalette::cardBackground());
    palette.setColor(QPalette::ToolTipText, QColor(236, 236, 240));
    return palette;
}

} // namespace

// Qt::Popup lets Qt close the window on a click outside it, and WA_DeleteOnClose frees the window
// once it is closed.
PopoverWindow::PopoverWindow(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(darkPalette());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Gives the layout its arrow margin before any popUp(), matching the default m_edge of top.
    applyArrowEdge(ArrowEdge::top);
    m_shaper = new WindowShaper(*this);
}

PopoverWindow::~PopoverWindow()
{
    // A popover destroyed while shown gets no hide event any more.
    uncount();
}

void PopoverWindow::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // The old content is deleted, so nullptr removes the current content. Passing the same pointer
    // again returns early and does not delete it.
    delete m_content;
    m_content = content;
    if (m_content)
        layout()->addWidget(m_content);
    adjustSize();
}

// A left dock puts the card right of the tile with its arrow on the card's left, a right dock the
// reverse, and a bottom dock puts it above the tile.
PopoverWindow::ArrowEdge PopoverWindow::arrowEdge(DockPosition position)
{
    switch (position) {
    case DockPosition::left:
        return ArrowEdge::trailing;
    case DockPosition::right:
        return ArrowEdge::leading;
    case DockPosition::bottom:
        break;
    }
    return ArrowEdge::top;
}

QRect PopoverWindow::placement(const QRect& anchor, const QSize& size, DockPosition position,
                               const QRect& screenArea)
{
    return placement(anchor, size, arrowEdge(position), screenArea);
}

QRect PopoverWindow::placement(const QRect& anchor, const QSize& size, ArrowEdge edge,
                               const QRect& screenArea)
{
    QPoint topLeft;
    switch (edge) {
    case ArrowEdge::top:
        // Centred on the anchor. Example: anchor x 100, width 48 gives centre 124; a card 200 wide
        // gets left 24 and sits with its bottom on the anchor's top.
        topLeft = QPoint((anchor.x() + anchor.width() / 2) - size.width() / 2, anchor.top() - size.height());
        break;
    case ArrowEdge::bottom:
        topLeft = QPoint((anchor.x() + anchor.width() / 2) - size.width() / 2, anchor.bottom() + 1);
        break;
    case ArrowEdge::trailing:
        topLeft = QPoint(anchor.right() + 1, (anchor.y() + anchor.height() / 2) - size.height() / 2);
        break;
    case ArrowEdge::leading:
        topLeft =
            QPoint(anchor.left() - size.width(), (anchor.y() + anchor.height() / 2) - size.height() / 2);
        break;
    }
    QRect rect(topLeft, size);
    // Example: area 0..1919, card left 1800, width 200: min(1800, 1720) gives 1720. A card wider
    // than the area gets a negative min, and max brings it back to the area's left edge.
    if (screenArea.isValid()) {
        // Keep it on screen; when it can't fit, its top-left corner stays visible.
        rect.moveLeft(
            std::max(screenArea.left(), std::min(rect.left(), screenArea.right() + 1 - rect.width())));
        rect.moveTop(
            std::max(screenArea.top(), std::min(rect.top(), screenArea.bottom() + 1 - rect.height())));
    }
    return rect;
}

void PopoverWindow::applyArrowEdge(ArrowEdge edge)
{
    m_arrowEdge = edge;
    // Only the arrow's side gets margin, so the content never covers the arrow.
    const int margin = 0;
    switch (edge) {
    case ArrowEdge::top:
        layout()->setContentsMargins(margin, margin, margin, margin + arrowLength);
        break;
    case ArrowEdge::bottom:
        layout()->setContentsMargins(margin, margin + arrowLength, margin, margin);
        break;
    case ArrowEdge::trailing:
        layout()->setContentsMargins(margin + arrowLength, margin, margin, margin);
        break;
    case ArrowEdge::leading:
        layout()->setContentsMargins(margin, margin, margin + arrowLength, margin);
        break;
    }
}

void PopoverWindow::popUp(const QRect& anchor, DockPosition position, bool activate)
{
    m_anchor = anchor;
    m_edge = arrowEdge(position);
    showPlaced(activate);
}

// The edge and size are set first so that height() in the fit test includes the arrow margin.
void PopoverWindow::popUpBelow(const QRect& anchor, bool activate)
{
    m_anchor = anchor;
    applyArrowEdge(ArrowEdge::bottom);
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Above only when it fits there and not below.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Example: area bottom 1079, anchor bottom 1000, height 120: 1121 > 1080, so it does not fit
    // below. With no valid area it counts as fitting below.
    const bool fitsBelow = !area.isValid() || anchor.bottom() + 1 + height() <= area.bottom() + 1;
    const bool fitsAbove = area.isValid() && anchor.top() - height() >= area.top();
    m_edge = fitsBelow || !fitsAbove ? ArrowEdge::bottom : ArrowEdge::top;
    showPlaced(activate);
}

void PopoverWindow::showPlaced(bool activate)
{
    place();
    QWidget::show();
    // Without activate, the popover shows but does not take the keyboard focus.
    if (activate) {
        raise();
        activateWindow();
    }
}

void PopoverWindow::place()
{
    // Sizing and moving the window below come back here through resizeEvent().
    const QScopedValueRollback placing(m_placing, true);
    // popUp() only stores m_edge; the margins must match it before adjustSize() measures the
    // window.
    applyArrowEdge(m_edge);
    adjustSize();
    const QRect& anchor = m_anchor;
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect rect = placement(anchor, size(), m_edge, area);
    // The arrow keeps pointing at the tile's middle when the card had to move to stay on screen.
    const int inset = static_cast<int>(cornerRadius) + arrowWidth / 2;
    if (m_arrowEdge == ArrowEdge::top || m_arrowEdge == ArrowEdge::bottom)
        m_arrowOffset = std::clamp((anchor.x() + anchor.width() / 2) - rect.left(), inset,
                                   std::max(inset, rect.width() - inset));
    else
        m_arrowOffset = std::clamp((anchor.y() + anchor.height() / 2) - rect.top(), inset,
                                   std::max(inset, rect.height() - inset));
    // An unchanged geometry causes no resize, so only a repaint is needed.
    if (geometry() != rect)
        setGeometry(rect);
    else
        update(); // the arrow may have moved along the edge
}

bool PopoverWindow::event(QEvent* event)
{
    // The base class runs first, so the layout has done its work before the size is compared with
    // sizeHint().
    const bool handled = QWidget::event(event);
    // Content that shrinks while shown (a stack after "Move to Trash") leaves the window larger
    // than it needs; content that grows has the layout enlarge the window down and to the right,
    // which resizeEvent() undoes.
    if (event->type() == QEvent::LayoutRequest && isVisible() && m_anchor.isValid() && size() != sizeHint())
        place();
    return handled;
}

void PopoverWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize the layout made on its own re-anchors the window. Resizes that come from inside
    // place() are skipped.
    if (isVisible() && m_anchor.isValid() && !m_placing)
        place();
}

void PopoverWindow::showEvent(QShowEvent* event)
{
    // Raises the count only once per counted showing. A show after runWhileSetAside() finds
    // m_counted still set and adds nothing.
    if (!m_counted) {
        m_counted = true;
        DockActivity::incrementOpenPopoverCount();
    }
    QWidget::showEvent(event);
}

void PopoverWindow::runWhileSetAside(const std::function<void()>& task)
{
    // The task runs an event loop in which the popover can be closed and, through
    // WA_DeleteOnClose, deleted. The guard ensures no member is touched afterwards.
    const QPointer<PopoverWindow> self(this);
    const bool wasVisible = isVisible();
    // Set before hide() so that hideEvent() keeps the count and emits no dismissed().
    m_setAside = true;
    hide();
    task();
    if (!self)
        return;
    m_setAside = false;
    // m_closed was set by closeEvent() during the task, so a popover closed meanwhile stays
    // hidden.
    if (wasVisible && !m_closed) {
        show();
        raise();
        activateWindow();
    }
}

void PopoverWindow::closeEvent(QCloseEvent* event)
{
    // A close that the base class or a subclass ignored leaves every state unchanged.
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_closed = true;
    // Set aside, it gets no hide event for this close.
    if (m_setAside && m_counted) {
        uncount();
        emit dismissed();
    }
}

void PopoverWindow::hideEvent(QHideEvent* event)
{
    if (m_setAside) {
        QWidget::hideEvent(event);
        return;
    }
    // dismissed() fires only for a hide that ends a counted showing, so it comes once per showing.
    const bool wasCounted = m_counted;
    uncount();
    QWidget::hideEvent(event);
    if (wasCounted)
        emit dismissed();
}

void PopoverWindow::uncount()
{
    if (m_counted) {
        m_counted = false;
        DockActivity::decrementOpenPopoverCount();
    }
}

void PopoverWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the popover, and WA_DeleteOnClose then frees it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card gives up arrowLength pixels on the arrow's side. The arrow's base starts 1 pixel
    // inside the card so the two shapes overlap, and its tip reaches the window's edge.
    const QRectF whole = QRectF(rect());
    QRectF card = whole;
    QPolygonF arrow;
    const double half = arrowWidth / 2.0;
    const double offset = m_arrowOffset;
    switch (m_arrowEdge) {
    case ArrowEdge::top:
        card.setBottom(whole.bottom() - arrowLength);
        arrow << QPointF(offset - half, card.bottom() - 1) << QPointF(offset, whole.bottom())
              << QPointF(offset + half, card.bottom() - 1);
        break;
    case ArrowEdge::bottom:
        card.setTop(whole.top() + arrowLength);
        arrow << QPointF(offset - half, card.top() + 1) << QPointF(offset, whole.top())
              << QPointF(offset + half, card.top() + 1);
        break;
    case ArrowEdge::trailing:
        card.setLeft(whole.left() + arrowLength);
        arrow << QPointF(card.left() + 1, offset - half) << QPointF(whole.left(), offset)
              << QPointF(card.left() + 1, offset + half);
        break;
    case ArrowEdge::leading:
        card.setRight(whole.right() - arrowLength);
        arrow << QPointF(card.right() - 1, offset - half) << QPointF(whole.right(), offset)
              << QPointF(card.right() - 1, offset + half);
        break;
    }
    // The card and arrow are united, so the fill and the 1-pixel stroke follow one outline with no
    // seam between them.
    QPainterPath shape = ContinuousRoundedRect::path(card, cornerRadius);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    shape = shape.united(tip);
    painter.fillPath(shape, UIPalette::cardBackground());
    painter.setPen(QPen(UIPalette::cardStroke(), 1));
    painter.drawPath(shape);
}

} // namespace orvik
