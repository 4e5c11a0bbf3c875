/*
 * Places items in wrapped rows. arrange walks the shown items from left to right and starts a new
 * line whenever the next item would cross the right edge. It either sets each item's geometry
 * (setGeometry) or only measures the resulting height (heightForWidth), so both paths share the
 * same line breaks. sizeHint puts everything on one line, and minimumSize is the largest single
 * item, so a holder can shrink the layout down to one item per line.
 */
#include "settings/blocks/layouts/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace orvik {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : ItemListLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    const QList<QLayoutItem*> shown = shownItems();
    for (QLayoutItem* item : shown) {
        const QSize size = item->sizeHint();
        width += size.width();
        height = std::max(height, size.height());
    }
    // Spacing goes only between items: widths 40, 50 and 60 with spacing 6 give 150 + 2 × 6 = 162.
    if (shown.size() > 1)
        width += int(shown.size() - 1) * m_horizontalSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its line.
    QSize size;
    for (QLayoutItem* item : shownItems())
        size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins margins = contentsMargins();
    return QSize(size.width() + margins.left() + margins.right(),
                 size.height() + margins.top() + margins.bottom());
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    bool any = false;
    for (QLayoutItem* item : shownItems()) {
        // An item wider than the area is clamped to the area width, and to at least 1 px, so it
        // fits alone on a line.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(area.width(), 1), QWIDGETSIZE_MAX));
        // The x > area.x() test keeps the first item of a line in place however wide it is, so no
        // empty line is ever made. For example, in a width of 100 with spacing 6, items of 60 and
        // 50 wrap, because the second would end at 66 + 50 = 116.
        if (x > area.x() && x + size.width() > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + m_verticalSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_horizontalSpacing;
        lineHeight = std::max(lineHeight, size.height());
        any = true;
    }
    if (!any)
        return contentsMargins().top() + contentsMargins().bottom();
    const QMargins margins = contentsMargins();
    // The height is measured from rect's own top, and y already includes the top margin. This
    // makes heightForWidth, with its rect at 0, agree with setGeometry's placed rect.
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace orvik
