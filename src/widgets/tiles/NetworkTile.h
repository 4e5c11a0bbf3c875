#pragma once

#include "widgets/SystemMonitor.h"
#include "widgets/tiles/TileContent.h"

namespace orvik {

// The network widget: download and upload speeds as two rows, left-aligned in a bottom dock and
// centred in a side dock; its text grows with the tile's height.
class NetworkTile : public TileContent {
    Q_OBJECT

public:
    explicit NetworkTile(SystemMonitor& monitor, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    // A rate in bytes per second in decimal units: "0 KB/s", "999 KB/s", "1.0 MB/s", "250 MB/s".
    static QString formatSpeed(double bytesPerSecond);

private:
    SystemMonitor& m_monitor;
    SystemMonitor::Need m_need;
};

} // namespace orvik
