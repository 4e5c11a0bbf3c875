#pragma once

#include "widgets/tiles/TileContent.h"

#include <QRectF>

namespace orvik {

class BluetoothMonitor;

// The Bluetooth widget: one ring gauge per connected device that reports its battery, as many as
// the tile's width holds (one in a side dock), each with the device's name as its tooltip.
class BluetoothTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString emptyToolTip =
        QStringLiteral("No connected Bluetooth devices report battery");

    explicit BluetoothTile(BluetoothMonitor& monitor, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // How many devices a tile of `layout` shows at most.
    static int capacity(const TileLayout& layout);
    // The cell of the `index`th of `count` shown devices, and the gauge's side in it.
    static QRectF cell(const TileLayout& layout, int index, int count);
    static double gaugeSide(const TileLayout& layout, int count);

private:
    int shownCount(const TileLayout& layout) const;

    BluetoothMonitor& m_monitor;
};

} // namespace orvik
