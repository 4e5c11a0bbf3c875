#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class QFrame;

namespace orvik {

// A column of rows the user puts in order by dragging a row by its background (its own
// controls keep their presses). While a row is dragged a line marks where it would land; on
// release the column reports the move with list-move semantics: the row at `from` goes in
// front of the row that stood at `to` before the move (`to` = count: to the end).
class ReorderableColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReorderableColumn(QWidget* parent = nullptr);

    // The rows' layout (for KeyedWidgetList); rows added to it become draggable.
    QVBoxLayout* rowsLayout() const { return m_layout; }

    bool isDragging() const { return m_dragging; }
    // The target offset for a pointer at `y` (column coordinates): in front of the first row
    // whose middle lies below it.
    int targetOffset(int y) const;

signals:
    void moveRequested(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QList<QWidget*> rows() const;
    void showIndicator(int offset);

    QVBoxLayout* m_layout = nullptr;
    QFrame* m_indicator = nullptr;
    QPointer<QWidget> m_pressedRow;
    QPoint m_pressPosition;
    bool m_dragging = false;
};

} // namespace orvik
