#pragma once

#include "widgets/tiles/TileContent.h"

#include <optional>

namespace orvik {

class WeatherMonitor;

// The weather widget: the condition's symbol in colour over the temperature, or a dimmed symbol
// while there is no temperature; the place, condition and error are its tooltip.
class WeatherTile : public TileContent {
    Q_OBJECT

public:
    explicit WeatherTile(WeatherMonitor& monitor, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // "22°" for 21.5, "0°" for -0.4 (never "-0°"), "-3°" for -2.5.
    static QString temperatureText(double temperature);
    // The present ones of the three texts, joined with " · ".
    static QString toolTipText(const std::optional<QString>& place, const std::optional<QString>& condition,
                               const std::optional<QString>& error);

private:
    WeatherMonitor& m_monitor;
};

} // namespace orvik
