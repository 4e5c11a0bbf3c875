#include "widgets/tiles/ShelfTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Pictures.h"
#include "platform/linux/themes/ThemeIconEngine.h"
#include "widgets/ShelfStore.h"
#include "widgets/tiles/TileDrawing.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

#include <algorithm>

namespace orvik {

namespace {

// The icon of a file's type, found from its name alone: drawing never touches the file, which
// may sit on a stalled mount.
QIcon iconFor(const QUrl& url)
{
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}) {
        if (QIcon icon = platform::ThemeIconEngine::icon(name); !icon.isNull())
            return icon;
    }
    return {};
}

} // namespace

ShelfTile::ShelfTile(ShelfStore& shelf, AnimationDriver& driver, QObject* parent)
    : TileContent(parent)
    , m_shelf(shelf)
    , m_from(restingPile())
    , m_to(m_from)
    , m_emptyFrom(m_shelf.items().isEmpty() ? 1 : 0)
    , m_emptyTo(m_emptyFrom)
    , m_motion(driver, 1.0)
{
    connect(&m_shelf, &ShelfStore::itemsChanged, this, &ShelfTile::itemsChanged);
    connect(&m_motion, &Glide::moved, this, &TileContent::changed);
    // The files' icons are read on workers: the pile shows them as they come.
    connect(&platform::Pictures::shared(), &platform::Pictures::arrived, this, &TileContent::changed);
}

QList<ShelfTile::Card> ShelfTile::restingPile() const
{
    QList<Card> pile;
    const QList<QUrl>& items = m_shelf.items();
    for (int i = 0; i < std::min<qsizetype>(items.size(), 3); ++i)
        pile << Card{items[i], static_cast<double>(i), 1.0};
    return pile;
}

QList<ShelfTile::Card> ShelfTile::shownCards() const
{
    const double p = m_motion.value();
    const auto find = [](const QList<Card>& cards, const QUrl& url) -> const Card* {
        for (const Card& card : cards) {
            if (card.url == url)
                return &card;
        }
        return nullptr;
    };
    QList<Card> shown;
    const auto add = [&](const Card& from, const Card& to) {
        const Card card{to.url, from.place + (to.place - from.place) * p,
                        std::clamp(from.opacity + (to.opacity - from.opacity) * p, 0.0, 1.0)};
        if (card.opacity > 0.001)
            shown << card;
    };
    // A card that comes fades in at its place; one that goes fades out at its own.
    for (const Card& to : m_to) {
        const Card* from = find(m_from, to.url);
        add(from ? *from : Card{to.url, to.place, 0.0}, to);
    }
    for (const Card& from : m_from) {
        if (!find(m_to, from.url))
            add(from, Card{from.url, from.place, 0.0});
    }
    // Back to front: the card furthest down the pile first, and of two at one place the one
    // that goes.
    std::stable_sort(shown.begin(), shown.end(), [](const Card& a, const Card& b) { return a.place > b.place; });
    return shown;
}

double ShelfTile::shownEmptiness() const
{
    return std::clamp(m_emptyFrom + (m_emptyTo - m_emptyFrom) * m_motion.value(), 0.0, 1.0);
}

void ShelfTile::itemsChanged()
{
    QList<Card> from = shownCards();
    // Kept top first, as the pile lists its cards.
    std::stable_sort(from.begin(), from.end(), [](const Card& a, const Card& b) { return a.place < b.place; });
    const double emptiness = shownEmptiness();
    QList<Card> to = restingPile();
    const double emptyTo = m_shelf.items().isEmpty() ? 1 : 0;
    if (to != m_to || emptyTo != m_emptyTo) {
        m_from = std::move(from);
        m_emptyFrom = emptiness;
        m_to = std::move(to);
        m_emptyTo = emptyTo;
        m_motion.setValue(0.0);
        m_motion.setTarget(1.0, pileAnimation);
    }
    emit changed();
}

QRectF ShelfTile::square(const TileLayout& layout)
{
    const double side = std::min(layout.width, layout.height);
    const QPointF c = layout.box.center();
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

QRectF ShelfTile::badgeFrame(const QPainter& painter, const QRectF& square, int count)
{
    const double s = square.width();
    const QString text = QString::number(count);
    const double textWidth =
        TileDrawing::textSize(painter, text, std::max(s * 0.17, 9.0), QFont::Bold).width();
    const double width = std::max(textWidth + 2 * s * 0.07, s * 0.3);
    const double height = s * 0.3;
    return {square.right() - s * 0.06 - width, square.top() + s * 0.06, width, height};
}

void ShelfTile::paint(QPainter& painter, const TileLayout& layout)
{
    const QRectF area = square(layout);
    const double s = area.width();
    const double emptiness = shownEmptiness();
    if (emptiness > 0.001) {
        painter.save();
        painter.setOpacity(painter.opacity() * emptiness);
        const double symbolSide = s * 0.32;
        const double textHeight =
            TileDrawing::textSize(painter, QStringLiteral("Drop"), s * 0.13, QFont::DemiBold).height();
        const double top = area.center().y() - (symbolSide + s * 0.04 + textHeight) / 2;
        TileDrawing::symbol(painter, QPointF(area.center().x(), top + symbolSide / 2), QStringLiteral("tray"),
                            symbolSide, TileDrawing::white(0.75));
        TileDrawing::text(painter, QRectF(area.left(), top + symbolSide + s * 0.04, s, textHeight),
                          QStringLiteral("Drop"), s * 0.13, QFont::DemiBold, TileDrawing::white(0.5));
        painter.restore();
    }
    const double side = s * 0.6;
    const double pixels = side * TileDrawing::pixelScale(painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Back to front: the newest file lies on top.
    const double opacity = painter.opacity();
    for (const Card& card : shownCards()) {
        const QPixmap icon = iconFor(card.url).pixmap(QSize(qCeil(pixels), qCeil(pixels)));
        painter.save();
        painter.setOpacity(opacity * card.opacity);
        painter.translate(area.center() + QPointF(s * card.place * 0.05, -s * card.place * 0.04));
        painter.rotate(-8.0 * card.place);
        painter.drawPixmap(QRectF(-side / 2, -side / 2, side, side), icon, QRectF(icon.rect()));
        painter.restore();
    }
    painter.restore();

    const QList<QUrl>& items = m_shelf.items();
    if (items.isEmpty() || emptiness >= 0.999)
        return;
    const int count = static_cast<int>(std::min<qsizetype>(items.size(), INT_MAX));
    const QRectF badge = badgeFrame(painter, area, count);
    painter.save();
    painter.setOpacity(painter.opacity() * (1 - emptiness));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIPalette::accent());
    painter.drawPath(ContinuousRoundedRect::capsule(badge));
    TileDrawing::text(painter, badge, QString::number(count), std::max(s * 0.17, 9.0), QFont::Bold,
                      Qt::black);
    painter.restore();
}

} // namespace orvik
