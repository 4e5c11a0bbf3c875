#include "widgets/tiles/ShelfTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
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
    const QIcon generic =
        QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme(QStringLiteral("text-x-generic")));
    return QIcon::fromTheme(type.iconName(), generic);
}

} // namespace

ShelfTile::ShelfTile(ShelfStore& shelf, QObject* parent)
    : TileContent(parent)
    , m_shelf(shelf)
{
    connect(&m_shelf, &ShelfStore::itemsChanged, this, &TileContent::changed);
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
    const QList<QUrl>& items = m_shelf.items();
    if (items.isEmpty()) {
        const double symbolSide = s * 0.32;
        const double textHeight =
            TileDrawing::textSize(painter, QStringLiteral("Drop"), s * 0.13, QFont::DemiBold).height();
        const double top = area.center().y() - (symbolSide + s * 0.04 + textHeight) / 2;
        TileDrawing::symbol(painter, QPointF(area.center().x(), top + symbolSide / 2), QStringLiteral("tray"),
                            symbolSide, TileDrawing::white(0.75));
        TileDrawing::text(painter, QRectF(area.left(), top + symbolSide + s * 0.04, s, textHeight),
                          QStringLiteral("Drop"), s * 0.13, QFont::DemiBold, TileDrawing::white(0.5));
        return;
    }
    const int shown = static_cast<int>(std::min<qsizetype>(items.size(), 3));
    const double side = s * 0.6;
    const double pixels = side * TileDrawing::pixelScale(painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Back to front: the newest file lies on top.
    for (int i = shown - 1; i >= 0; --i) {
        const QPixmap icon = iconFor(items[i]).pixmap(QSize(qCeil(pixels), qCeil(pixels)));
        painter.save();
        painter.translate(area.center() + QPointF(s * i * 0.05, -s * i * 0.04));
        painter.rotate(-8.0 * i);
        painter.drawPixmap(QRectF(-side / 2, -side / 2, side, side), icon, QRectF(icon.rect()));
        painter.restore();
    }
    painter.restore();

    const int count = static_cast<int>(std::min<qsizetype>(items.size(), INT_MAX));
    const QRectF badge = badgeFrame(painter, area, count);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIPalette::accent());
    painter.drawPath(ContinuousRoundedRect::capsule(badge));
    painter.restore();
    TileDrawing::text(painter, badge, QString::number(count), std::max(s * 0.17, 9.0), QFont::Bold,
                      Qt::black);
}

} // namespace orvik
