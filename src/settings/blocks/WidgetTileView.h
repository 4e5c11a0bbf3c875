#pragma once

#include "model/WidgetKind.h"
#include "painting/WidgetTilePainter.h"

#include <QWidget>

#include <memory>

namespace orvik {

class DockStore;

// A live widget tile outside the dock (a gallery card's preview, the header of a widget row's
// options): the kind's tile at one icon size and scales 1, on a bottom dock's multiples from
// the store's current settings, centred in the view and optionally grown about its centre. It
// repaints when the tile's readings change and re-measures when the settings change.
class WidgetTileView : public QWidget {
    Q_OBJECT
public:
    // `painter` may be null (the tile's service is missing): the view then stays empty.
    WidgetTileView(DockStore& store, WidgetKind kind, std::unique_ptr<WidgetTilePainter> painter,
                   double iconSize, QWidget* parent = nullptr);
    ~WidgetTileView() override;

    WidgetKind kind() const { return m_kind; }
    double iconSize() const { return m_iconSize; }
    void setIconSize(double iconSize);
    // How much the tile is grown about its centre (1: not at all).
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Draws a soft drop shadow under the tile.
    void setShadow(bool shadow);
    bool hasPainter() const { return m_painter != nullptr; }

    // The tile's slot at the current settings.
    QSizeF tileSize() const;
    // Where the tile is drawn in the view, before it is grown: its slot, centred.
    QRectF tileFrame() const;
    // The kind and icon size the tile is drawn with, as a preview.
    WidgetTileParams tileParams() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockStore& m_store;
    WidgetKind m_kind;
    std::unique_ptr<WidgetTilePainter> m_painter;
    double m_iconSize;
    double m_zoom = 1;
    bool m_shadow = false;
};

} // namespace orvik
