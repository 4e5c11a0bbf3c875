#pragma once

#include "animation/Glide.h"
#include "widgets/tiles/TileContent.h"

#include <QList>
#include <QRectF>
#include <QUrl>

namespace orvik {

class ShelfStore;

// The file shelf's widget: "Drop" under a tray while the shelf is empty, otherwise a small pile
// of the newest files' icons with the number of files on a badge. Clicks and drops on it are the
// dock's (they open the shelf panel and add files). When the shelf's files change the pile
// moves on a spring: a new file fades in on top, the others slide and turn to their new places
// in the pile, and a file that leaves the pile fades out where it lay.
class ShelfTile : public TileContent {
    Q_OBJECT

public:
    // How the pile moves when the shelf's files change: no bounce.
    static constexpr Animation pileAnimation = Animation::spring(0.3, 1.0);

    // One file's icon in the pile: its place (0 on top; fractional while it moves) and opacity.
    struct Card {
        QUrl url;
        double place = 0;
        double opacity = 1;
        bool operator==(const Card&) const = default;
    };

    ShelfTile(ShelfStore& shelf, AnimationDriver& driver, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    // The square the content is drawn in: the tile's shorter side, centred in its box.
    static QRectF square(const TileLayout& layout);
    // The count badge for `count` files in a square of side `side` at `square`.
    static QRectF badgeFrame(const QPainter& painter, const QRectF& square, int count);

    // The pile as it shows now, back to front, and how much the empty shelf's "Drop" shows.
    QList<Card> shownCards() const;
    double shownEmptiness() const;
    const Glide& motion() const { return m_motion; }

private:
    void itemsChanged();
    // The top of the shelf as the pile shows it at rest.
    QList<Card> restingPile() const;

    ShelfStore& m_shelf;
    // The pile moves from `m_from` to `m_to` as the motion goes from 0 to 1.
    QList<Card> m_from;
    QList<Card> m_to;
    double m_emptyFrom = 0;
    double m_emptyTo = 0;
    Glide m_motion;
};

} // namespace orvik
