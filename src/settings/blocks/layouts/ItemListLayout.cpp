/*
 * Holds layout items in one plain list. insertWidget wraps a widget in a QWidgetItem at a clamped
 * position. takeAt hands an item back to the caller, who then owns it. shownItems filters out
 * empty items so subclasses place only what takes room. Items still in the list when the layout is
 * destroyed are deleted.
 */
#include "settings/blocks/layouts/ItemListLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace orvik {

ItemListLayout::ItemListLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ItemListLayout::insertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    // Out-of-range indexes go to the nearest end: with three items, -1 inserts at the front and 99
    // at the back.
    index = std::clamp(index, 0, int(m_items.size()));
    m_items.insert(index, new QWidgetItem(widget));
    invalidate();
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem*> ItemListLayout::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

} // namespace orvik
