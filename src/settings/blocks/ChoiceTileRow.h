#pragma once

#include "settings/blocks/ChoiceTile.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvik {

// A row of choice tiles sharing its width equally (10 px apart), bound to one choice by its
// index: a click writes the tile's index through `set` (also when it is the selected one; the
// model decides whether that is a change), refresh() marks the tile the model holds without
// writing anything.
class ChoiceTileRow : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<int()>;
    using Setter = std::function<void(int)>;

    ChoiceTileRow(Getter get, Setter set, QWidget* parent = nullptr);

    ChoiceTile* addTile(const QString& title, ChoiceTile::Look look, ChoiceTile::Miniature miniature);
    void refresh();

    const QList<ChoiceTile*>& tiles() const { return m_tiles; }
    // The selected tile's index; -1 when the model holds none of them.
    int selectedIndex() const;

private:
    Getter m_get;
    Setter m_set;
    QList<ChoiceTile*> m_tiles;
};

} // namespace orvik
