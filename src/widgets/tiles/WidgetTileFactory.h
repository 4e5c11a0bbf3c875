#pragma once

#include "model/WidgetKind.h"
#include "painting/WidgetTilePainter.h"

#include <functional>
#include <memory>

namespace orvik {

class AnimationDriver;
class BluetoothMonitor;
class CalendarMonitor;
class NowPlayingMonitor;
class PomodoroTimer;
class QuickToggles;
class ShelfStore;
class SystemMonitor;
class TileClock;
class WeatherMonitor;

// Makes the widget tile of each kind over the services it shows. Each host (the dock, the
// settings window) makes its own tiles, so a tile repaints only its host.
class WidgetTileFactory {
public:
    struct Services {
        TileClock* clock = nullptr;
        PomodoroTimer* pomodoro = nullptr;
        ShelfStore* shelf = nullptr;
        SystemMonitor* system = nullptr;
        BluetoothMonitor* bluetooth = nullptr;
        QuickToggles* toggles = nullptr;
        NowPlayingMonitor* nowPlaying = nullptr;
        WeatherMonitor* weather = nullptr;
        CalendarMonitor* calendar = nullptr;
        // What the gauges, the pomodoro's arc, the player's track change and the shelf's pile
        // glide on; the shared driver when none is given.
        AnimationDriver* animations = nullptr;
    };

    explicit WidgetTileFactory(Services services);

    // Over the shared services of the running program, each looked up (and so created) only
    // when the first tile that shows it is made.
    static WidgetTileFactory shared();

    // The tile of `kind`; null when a service it shows is missing.
    std::unique_ptr<WidgetTilePainter> create(WidgetKind kind) const;

    // As the dock's widget-painter hook wants it.
    std::function<std::unique_ptr<WidgetTilePainter>(WidgetKind kind)> painterFactory() const;

private:
    explicit WidgetTileFactory(std::function<Services(WidgetKind kind)> services);

    std::function<Services(WidgetKind kind)> m_services;
};

} // namespace orvik
