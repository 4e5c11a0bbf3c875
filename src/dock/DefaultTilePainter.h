#pragma once

#include "dock/TilePainter.h"

#include <QHash>
#include <QString>

namespace orvik {

// A plain tile painter: a rounded placeholder with the tile's initial for icons and widgets,
// the separator line, the running mark under running apps and the hover label. The full tile
// view replaces it; the settings preview and tests can keep it.
class DefaultTilePainter : public TilePainter {
    Q_OBJECT

public:
    using TilePainter::TilePainter;

    void paint(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
               const DockSettings& settings) override;
    void paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                      const DockSettings& settings) override;

    // The tile's label, looked up once per tile id (an app's name comes from its file).
    QString labelFor(const DockEntry& entry);

private:
    QHash<QString, QString> m_labels;
};

} // namespace orvik
