/*
 * Each added tile's index is its position in the row. A click writes that index through the
 * setter, then refresh() reads the getter back and marks only the matching tile. selectedIndex()
 * reads the tiles' own marks, so it reflects the last refresh() rather than calling the getter.
 */
#include "settings/blocks/ChoiceTileRow.h"

#include <QHBoxLayout>

namespace orvik {

ChoiceTileRow::ChoiceTileRow(Getter get, Setter set, QWidget* parent)
    : QWidget(parent)
    , m_get(std::move(get))
    , m_set(std::move(set))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
}

ChoiceTile* ChoiceTileRow::addTile(const QString& title, ChoiceTile::Look look,
                                   ChoiceTile::Miniature miniature)
{
    auto* tile = new ChoiceTile(title, look, std::move(miniature), this);
    // The index is taken before appending, so the first tile gets 0, and each click handler
    // captures its own fixed position.
    const int index = int(m_tiles.size());
    m_tiles.append(tile);
    static_cast<QHBoxLayout*>(layout())->addWidget(tile, 1);
    connect(tile, &QAbstractButton::clicked, this, [this, index] {
        if (m_set)
            m_set(index);
        refresh();
    });
    refresh();
    return tile;
}

void ChoiceTileRow::refresh()
{
    // Without a getter, -1 matches no tile, so every tile is unmarked.
    const int selected = m_get ? m_get() : -1;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(i == selected);
}

int ChoiceTileRow::selectedIndex() const
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles.at(i)->isSelected())
            return i;
    }
    return -1;
}

} // namespace orvik
