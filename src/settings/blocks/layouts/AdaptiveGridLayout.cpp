/*
 * Applies the same column arithmetic as AdaptiveGrid, as a QLayout over ItemListLayout's shown
 * items. arrange() measures each row's height from its items' heights at the column width. When
 * applying, it places the items inside the given rect, offset by the rect's origin. Column widths
 * stay fractional and each cell's edges are truncated separately, so rounding error does not pile
 * up and the last column reaches the right edge.
 */
#include "settings/blocks/layouts/AdaptiveGridLayout.h"

#include <algorithm>

namespace orvik {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                                       QWidget* parent)
    : ItemListLayout(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
{}

int AdaptiveGridLayout::columnCount(int width) const
{
    // With width 500, minimum 150 and column spacing 20, this gives 520 / 170 = 3 columns.
    return std::max(1, (width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing));
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // The preferred width holds three minimum columns and the two gaps between them.
    const int width = 3 * m_minimumColumnWidth + 2 * m_columnSpacing;
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    return QSize(m_minimumColumnWidth, 0);
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QList<QLayoutItem*> visible = shownItems();
    if (visible.isEmpty())
        return 0;
    const int columns = columnCount(rect.width());
    // For example, (500 − 40) / 3 ≈ 153.33 per column.
    const double columnWidth = double(rect.width() - (columns - 1) * m_columnSpacing) / columns;
    int y = rect.y();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        const qsizetype end = std::min<qsizetype>(start + columns, visible.size());
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem* item = visible.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(columnWidth))
                                                    : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                const int x = rect.x() + int(column * (columnWidth + m_columnSpacing));
                const int nextX =
                    rect.x() + int((column + 1) * (columnWidth + m_columnSpacing)) - m_columnSpacing;
                visible.at(i)->setGeometry(QRect(x, y, nextX - x, rowHeight));
            }
        }
        y += rowHeight + m_rowSpacing;
    }
    // Measuring from rect.y() makes the result the height used rather than an end coordinate.
    return y - m_rowSpacing - rect.y();
}

} // namespace orvik
