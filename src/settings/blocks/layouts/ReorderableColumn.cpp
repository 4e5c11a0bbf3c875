/*
 * Turns a vertical box of rows into a list the user reorders by dragging. Widget children get this
 * column as their event filter, so mouse events that reach a row pass through eventFilter. A left
 * press records the row, and moving past the start-drag distance begins a drag and shows the
 * accent line at the target offset. On release, moveRequested is emitted unless the drop leaves
 * the order unchanged. The column never moves its rows itself; it only emits the signal.
 */
#include "settings/blocks/layouts/ReorderableColumn.h"

#include "painting/UIPalette.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QMouseEvent>

#include <algorithm>

namespace orvik {

ReorderableColumn::ReorderableColumn(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_indicator = new QFrame(this);
    m_indicator->setObjectName(QStringLiteral("ReorderableColumn.indicator"));
    // The line is 2 px high, matching the 2 px that showIndicator uses to place it above a row.
    m_indicator->setFixedHeight(2);
    m_indicator->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(UIPalette::accent().name()));
    // The indicator stays hidden until a drag moves.
    m_indicator->hide();
}

void ReorderableColumn::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // Each widget child gets the filter as it is added. eventFilter later ignores any watched
    // widget whose parent is no longer this column.
    if (event->added() && event->child()->isWidgetType() && event->child() != m_indicator)
        event->child()->installEventFilter(this);
}

QList<QWidget*> ReorderableColumn::rows() const
{
    QList<QWidget*> result;
    for (int index = 0; index < m_layout->count(); ++index) {
        // Non-widget items and hidden rows are skipped, so offsets count visible rows only. The
        // release index is taken from the same list.
        if (QWidget* widget = m_layout->itemAt(index)->widget(); widget && !widget->isHidden())
            result.append(widget);
    }
    return result;
}

int ReorderableColumn::targetOffset(int y) const
{
    const QList<QWidget*> all = rows();
    for (int index = 0; index < all.size(); ++index) {
        // For example, with row centres at 20, 60 and 100: y = 45 gives 1, in front of the second
        // row, and y = 130 gives 3, the end.
        if (y < all.at(index)->geometry().center().y())
            return index;
    }
    return static_cast<int>(all.size());
}

void ReorderableColumn::showIndicator(int offset)
{
    const QList<QWidget*> all = rows();
    int y = 0;
    if (all.isEmpty())
        y = 0;
    else if (offset < all.size())
        y = all.at(offset)->geometry().top() - 2;
    else
        y = all.last()->geometry().bottom() + 1;
    // The y is clamped to 0 so a line above the first row stays inside the column and visible.
    m_indicator->setGeometry(0, std::max(0, y), width(), 2);
    m_indicator->raise();
    m_indicator->show();
}

bool ReorderableColumn::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<QWidget*>(watched);
    if (!row || row->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressedRow = row;
            // The press point is stored in column coordinates, the same space as the row
            // geometries and later move positions.
            m_pressPosition = mapFromGlobal(mouse->globalPosition().toPoint());
            m_dragging = false;
            // Taken, so the moves and the release come to this row.
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressedRow)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mapFromGlobal(mouse->globalPosition().toPoint());
        if (!m_dragging &&
            (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragging)
            showIndicator(targetOffset(position.y()));
        // After a press, every move is swallowed, whether or not a drag has started.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressedRow)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mapFromGlobal(mouse->globalPosition().toPoint());
        const bool dragged = m_dragging;
        // The index is read before the state is cleared. It is -1 when the pressed row has since
        // been hidden or destroyed, because QPointer then yields null, so no move is emitted.
        const int from = static_cast<int>(rows().indexOf(m_pressedRow.data()));
        m_pressedRow = nullptr;
        m_dragging = false;
        m_indicator->hide();
        unsetCursor();
        if (dragged && from >= 0) {
            // For example, from row 2, a target of 2 or 3 changes nothing. A target of 0 puts the
            // row first, and with five rows a target of 5 puts it last.
            const int to = targetOffset(position.y());
            // Dropping a row just before or after itself leaves the order as it is.
            if (to != from && to != from + 1)
                emit moveRequested(from, to);
        }
        // A release without a drag is swallowed too, so a plain click on a row's background does
        // nothing.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvik
