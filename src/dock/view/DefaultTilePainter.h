#pragma once

#include "dock/view/TilePainter.h"

#include <QString>

namespace orvik {

class IconCache;

// A plain tile painter: app, folder and Trash icons from an icon cache (a rounded placeholder
// with the tile's initial without one, and for widgets), the separator line, the running mark
// under running apps and the hover label. The full tile view replaces it.
class DefaultTilePainter : public TilePainter {
    Q_OBJECT

public:
    explicit DefaultTilePainter(IconCache* icons = nullptr, QObject* parent = nullptr);

    void paint(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
               const DockSettings& settings) override;
    void paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                      const DockSettings& settings) override;

private:
    void paintPlaceholder(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                          const DockSettings& settings);

    IconCache* m_icons;
};

} // namespace orvik
