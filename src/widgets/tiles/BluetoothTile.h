#pragma once

#include "animation/Glide.h"
#include "widgets/tiles/TileContent.h"

#include <QRectF>

#include <map>
#include <memory>

namespace orvik {

class AnimationDriver;
class BluetoothMonitor;

// The Bluetooth widget: one ring gauge per connected device that reports its battery, as many as
// the tile's width holds (one in a side dock), each with the device's name as its tooltip. A
// device's arc glides to its new level; a device that comes shows its level at once.
class BluetoothTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString emptyToolTip =
        QStringLiteral("No connected Bluetooth devices report battery");

    BluetoothTile(BluetoothMonitor& monitor, AnimationDriver& driver, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // How many devices a tile of `layout` shows at most.
    static int capacity(const TileLayout& layout);
    // The cell of the `index`th of `count` shown devices, and the gauge's side in it.
    static QRectF cell(const TileLayout& layout, int index, int count);
    static double gaugeSide(const TileLayout& layout, int count);

    // The share of its ring the arc of the device `id` shows now.
    double shownFraction(const QString& id) const;

private:
    int shownCount(const TileLayout& layout) const;
    void devicesChanged();

    BluetoothMonitor& m_monitor;
    AnimationDriver& m_driver;
    // One arc per connected device, by its id.
    std::map<QString, std::unique_ptr<Glide>> m_arcs;
};

} // namespace orvik
