/*
 * Places its visible child widgets in equal columns itself, without a QLayout. layoutFor() both
 * measures and, when asked, sets geometry, so heightForWidth and sizeHint run the same arithmetic
 * without moving anything. Widgets are held through QPointer, so deleted ones drop out and hidden
 * ones are skipped. Resizing re-places them at the new width, while a show or hide needs
 * relayout().
 */
#include "settings/blocks/layouts/AdaptiveGrid.h"

#include <QResizeEvent>

#include <algorithm>

namespace orvik {

AdaptiveGrid::AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the parent layout give the grid the height its width needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveGrid::addWidget(QWidget* widget)
{
    widget->setParent(this);
    m_widgets.append(widget);
    relayout();
}

void AdaptiveGrid::relayout()
{
    layoutFor(width(), true);
    updateGeometry();
}

int AdaptiveGrid::columnCount(int width, int minimumColumnWidth, int spacing)
{
    // With width 500, minimum 150 and spacing 20, this gives (500 + 20) / 170 = 3 columns. Adding
    // one spacing allows for the last column, which has no gap after it. The inner max keeps the
    // divisor at least 1.
    return std::max(1, (width + spacing) / std::max(1, minimumColumnWidth + spacing));
}

QList<QWidget*> AdaptiveGrid::visibleWidgets() const
{
    QList<QWidget*> visible;
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (widget && !widget->isHidden())
            visible.append(widget.data());
    }
    return visible;
}

int AdaptiveGrid::layoutFor(int width, bool apply) const
{
    const QList<QWidget*> widgets = visibleWidgets();
    if (widgets.isEmpty())
        return 0;
    const int columns = columnCount(width, m_minimumColumnWidth, m_spacing);
    // For example, (500 − 2 × 20) / 3 = 153 per column, and the integer remainder is left unused
    // at the right edge.
    const int columnWidth = std::max(1, (width - (columns - 1) * m_spacing) / columns);
    int y = 0;
    for (qsizetype start = 0; start < widgets.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = std::min<qsizetype>(start + columns, widgets.size());
        for (qsizetype index = start; index < end; ++index) {
            QWidget* widget = widgets.at(index);
            // Each widget is asked for its height at the column width, so wrapping text makes its
            // row taller.
            const int height = widget->hasHeightForWidth() ? widget->heightForWidth(columnWidth)
                                                           : widget->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            for (qsizetype index = start; index < end; ++index) {
                const int column = static_cast<int>(index - start);
                // Every widget in a row gets the full row height, not only its own.
                widgets.at(index)->setGeometry(column * (columnWidth + m_spacing), y, columnWidth, rowHeight);
            }
        }
        y += rowHeight + m_spacing;
    }
    // The spacing added after the last row is taken back off.
    return y - m_spacing;
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return layoutFor(width, false);
}

QSize AdaptiveGrid::sizeHint() const
{
    // Before the grid is as wide as one column, the height is measured at the minimum column
    // width.
    const int width = std::max(this->width(), m_minimumColumnWidth);
    return QSize(m_minimumColumnWidth, layoutFor(width, false));
}

QSize AdaptiveGrid::minimumSizeHint() const
{
    return QSize(m_minimumColumnWidth, 0);
}

void AdaptiveGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid uses the new width from the event and re-places its widgets there.
    layoutFor(event->size().width(), true);
}

} // namespace orvik
