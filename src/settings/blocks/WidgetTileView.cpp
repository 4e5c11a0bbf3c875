/*
 * Shows one widget kind's tile as a preview. It asks WidgetTile for the tile's size at the store's
 * current settings and centres that frame in the view. It then hands painting to the owned
 * WidgetTilePainter, after scaling about the frame's centre by the zoom. The painter's signals
 * only schedule repaints, while a settings change also re-measures, since the tile's size comes
 * from the settings. Mouse events pass through the view to whatever lies beneath it.
 */
#include "settings/blocks/WidgetTileView.h"

#include "model/DockStore.h"
#include "painting/BlurredShadow.h"
#include "widgets/tiles/WidgetTile.h"

#include <QPainter>

#include <cmath>

namespace orvik {

WidgetTileView::WidgetTileView(DockStore& store, WidgetKind kind, std::unique_ptr<WidgetTilePainter> painter,
                               double iconSize, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_kind(kind)
    , m_painter(std::move(painter))
    , m_iconSize(iconSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no painter, no connections are made and paintEvent draws nothing.
    if (m_painter) {
        connect(m_painter.get(), &WidgetTilePainter::repaintNeeded, this, qOverload<>(&QWidget::update));
        connect(m_painter.get(), &WidgetTilePainter::liveRepaintNeeded, this, qOverload<>(&QWidget::update));
    }
    connect(&m_store, &DockStore::settingsChanged, this, [this] {
        // updateGeometry() tells the parent layout that the size hint may have changed before the
        // repaint.
        updateGeometry();
        update();
    });
}

WidgetTileView::~WidgetTileView() = default;

void WidgetTileView::setIconSize(double iconSize)
{
    if (m_iconSize == iconSize)
        return;
    m_iconSize = iconSize;
    // The icon size feeds the size hint, so the layout is told. Zoom and shadow below only
    // repaint, because they act inside paintEvent alone.
    updateGeometry();
    update();
}

void WidgetTileView::setZoom(double zoom)
{
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    update();
}

void WidgetTileView::setShadow(bool shadow)
{
    if (m_shadow == shadow)
        return;
    m_shadow = shadow;
    update();
}

WidgetTileParams WidgetTileView::tileParams() const
{
    WidgetTileParams params;
    params.kind = m_kind;
    params.size = m_iconSize;
    params.isPreview = true;
    return params;
}

QSizeF WidgetTileView::tileSize() const
{
    return WidgetTile::tileSize(tileParams(), m_store.settings());
}

QRectF WidgetTileView::tileFrame() const
{
    const QSizeF size = tileSize();
    const QPointF centre = QRectF(rect()).center();
    // For example, a 60×60 view with a 40×40 tile gives the frame (10, 10, 40, 40).
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

QSize WidgetTileView::sizeHint() const
{
    const QSizeF size = tileSize();
    // Each side is rounded up so a fractional tile size is never cut off.
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void WidgetTileView::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = tileFrame();
    const QPointF centre = frame.center();
    // Translate, scale, then translate back, so the zoom grows the tile about the frame's centre.
    // A zoom above 1 can draw past the frame, and the view's edges clip it.
    painter.translate(centre);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-centre);
    const DockSettings& settings = m_store.settings();
    if (m_shadow) {
        // The shadow is drawn before the tile so it lies beneath it. It uses the frame shrunk by
        // WidgetTile's inset and rounded with the tile's own corner radius at this icon size.
        const double inset = WidgetTile::inset(m_iconSize, settings);
        BlurredShadow::drawRoundedRect(painter, frame.adjusted(inset, inset, -inset, -inset),
                                       WidgetTile::cornerRadius(m_iconSize, settings), QColor(0, 0, 0, 102),
                                       8, QPointF(0, 4));
    }
    m_painter->paint(painter, frame, tileParams(), settings);
}

} // namespace orvik
