#include "widgets/tiles/BluetoothTile.h"

#include "widgets/BluetoothMonitor.h"
#include "widgets/tiles/RingGauge.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <algorithm>
#include <cmath>

namespace orvik {

BluetoothTile::BluetoothTile(BluetoothMonitor& monitor, AnimationDriver& driver, QObject* parent)
    : TileContent(parent)
    , m_monitor(monitor)
    , m_driver(driver)
{
    connect(&monitor, &BluetoothMonitor::devicesChanged, this, &BluetoothTile::devicesChanged);
    devicesChanged();
}

void BluetoothTile::devicesChanged()
{
    std::map<QString, std::unique_ptr<Glide>> arcs;
    for (const BluetoothDevice& device : m_monitor.devices()) {
        if (arcs.count(device.id))
            continue;
        const double fraction = RingGauge::drawnFraction(static_cast<double>(device.level) / 100.0);
        auto found = m_arcs.find(device.id);
        if (found != m_arcs.end()) {
            found->second->setTarget(fraction, RingGauge::valueAnimation);
            arcs.emplace(device.id, std::move(found->second));
        } else {
            auto arc = std::make_unique<Glide>(m_driver, fraction);
            connect(arc.get(), &Glide::moved, this, &TileContent::changed);
            arcs.emplace(device.id, std::move(arc));
        }
    }
    m_arcs = std::move(arcs);
    emit changed();
}

double BluetoothTile::shownFraction(const QString& id) const
{
    const auto found = m_arcs.find(id);
    return found != m_arcs.end() ? found->second->value() : 0.0;
}

int BluetoothTile::capacity(const TileLayout& layout)
{
    if (layout.compact || !(layout.size > 0))
        return 1;
    const double fits = std::floor(layout.width / (layout.size * 0.95));
    return std::isfinite(fits) ? static_cast<int>(std::clamp(fits, 1.0, 1000.0)) : 1;
}

int BluetoothTile::shownCount(const TileLayout& layout) const
{
    return static_cast<int>(std::min<qsizetype>(m_monitor.devices().size(), capacity(layout)));
}

QRectF BluetoothTile::cell(const TileLayout& layout, int index, int count)
{
    const double c = layout.width / std::max(count, 1);
    const double left = layout.box.center().x() - c * count / 2;
    return {left + c * index, layout.box.top(), c, layout.box.height()};
}

double BluetoothTile::gaugeSide(const TileLayout& layout, int count)
{
    const double c = layout.width / std::max(count, 1);
    // A side dock frames no cell: the gauge keeps to the icon and the tile's height.
    return layout.compact ? std::min(layout.size * 1.4, layout.height)
                          : std::min({layout.size * 1.4, layout.height, c});
}

void BluetoothTile::paint(QPainter& painter, const TileLayout& layout)
{
    const int count = shownCount(layout);
    if (count == 0) {
        TileDrawing::symbol(painter, layout.box.center(), QStringLiteral("airpodspro"), layout.size * 0.32,
                            TileDrawing::white(0.4));
        return;
    }
    const double g = gaugeSide(layout, count);
    const double scale = TileDrawing::pixelScale(painter);
    const QList<BluetoothDevice>& devices = m_monitor.devices();
    for (int i = 0; i < count; ++i) {
        const BluetoothDevice& device = devices[i];
        const QColor color = standardColor(device.level > 20 ? StandardColor::green : StandardColor::red);
        double fraction = static_cast<double>(device.level) / 100.0;
        if (const auto found = m_arcs.find(device.id); found != m_arcs.end()) {
            RingGauge::noteRing(*found->second, RingGauge::ringSide(g), scale);
            fraction = found->second->value();
        }
        RingGauge::paint(painter, cell(layout, i, count), fraction, QString::number(device.level),
                         device.symbol, color, g);
    }
}

QString BluetoothTile::toolTip(const TileLayout& layout, const QPointF& point) const
{
    const int count = shownCount(layout);
    if (count == 0)
        return emptyToolTip;
    for (int i = 0; i < count; ++i) {
        if (cell(layout, i, count).contains(point))
            return m_monitor.devices()[i].name;
    }
    return {};
}

} // namespace orvik
