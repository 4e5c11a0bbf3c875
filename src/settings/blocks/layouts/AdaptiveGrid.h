#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvik {

// Lays its visible widgets out in as many equal columns of at least `minimumColumnWidth` as its
// width holds (one at least), row by row, each widget at its column's width and its own height;
// a row is as tall as its tallest widget.
class AdaptiveGrid : public QWidget {
    Q_OBJECT
public:
    AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);

    // Adds `widget` (the grid takes it as a child) after the others.
    void addWidget(QWidget* widget);
    // Re-lays the widgets (after some were shown or hidden).
    void relayout();

    static int columnCount(int width, int minimumColumnWidth, int spacing);
    int columnCount() const { return columnCount(width(), m_minimumColumnWidth, m_spacing); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the widgets for `width` (when `apply`) and returns the height used.
    int layoutFor(int width, bool apply) const;
    QList<QWidget*> visibleWidgets() const;

    int m_minimumColumnWidth;
    int m_spacing;
    QList<QPointer<QWidget>> m_widgets;
};

} // namespace orvik
