/*
 * Builds a WidgetTile for a widget kind by asking a Services lookup for the objects that kind
 * shows, then wrapping the matching TileContent. A factory made from a fixed Services hands the
 * same set to every kind. shared() instead looks up each singleton inside the lookup, so only the
 * services a kind needs are touched, and only when create runs. create returns null when a needed
 * service is absent. painterFactory captures a copy of the factory, so the function it returns
 * keeps working after the factory is gone.
 */
#include "widgets/tiles/WidgetTileFactory.h"

#include "animation/AnimationDriver.h"
#include "widgets/BluetoothMonitor.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/NowPlayingMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/QuickToggles.h"
#include "widgets/ShelfStore.h"
#include "widgets/SystemMonitor.h"
#include "widgets/WeatherMonitor.h"
#include "widgets/tiles/BluetoothTile.h"
#include "widgets/tiles/ClockTile.h"
#include "widgets/tiles/DateTile.h"
#include "widgets/tiles/FindMyTile.h"
#include "widgets/tiles/GaugeTile.h"
#include "widgets/tiles/NetworkTile.h"
#include "widgets/tiles/NextEventTile.h"
#include "widgets/tiles/NowPlayingTile.h"
#include "widgets/tiles/PomodoroTile.h"
#include "widgets/tiles/QuickTogglesTile.h"
#include "widgets/tiles/ShelfTile.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WeatherTile.h"
#include "widgets/tiles/WidgetTile.h"
#include "widgets/tiles/WorldClockTile.h"

namespace orvik {

// Wraps the fixed set in a lookup that ignores the kind, so both constructors feed the same create
// path.
WidgetTileFactory::WidgetTileFactory(Services services)
    : m_services([services](WidgetKind) { return services; })
{}

WidgetTileFactory::WidgetTileFactory(std::function<Services(WidgetKind kind)> services)
    : m_services(std::move(services))
{}

WidgetTileFactory WidgetTileFactory::shared()
{
    return WidgetTileFactory(std::function<Services(WidgetKind)>([](WidgetKind kind) {
        Services services;
        // Each kind gets only the pointers its content needs; nextEvent needs both the calendar
        // and the clock. animations is left null here, so create falls back to the shared driver.
        switch (kind) {
        case WidgetKind::clock:
        case WidgetKind::date:
        case WidgetKind::worldClock:
            services.clock = &TileClock::shared();
            break;
        case WidgetKind::pomodoro:
            services.pomodoro = &PomodoroTimer::shared();
            break;
        case WidgetKind::shelf:
            services.shelf = &ShelfStore::shared();
            break;
        case WidgetKind::battery:
        case WidgetKind::cpu:
        case WidgetKind::memory:
        case WidgetKind::disk:
        case WidgetKind::network:
            services.system = &SystemMonitor::shared();
            break;
        case WidgetKind::bluetooth:
            services.bluetooth = &BluetoothMonitor::shared();
            break;
        case WidgetKind::quickToggles:
            services.toggles = &QuickToggles::shared();
            break;
        case WidgetKind::nowPlaying:
            services.nowPlaying = &NowPlayingMonitor::shared();
            break;
        case WidgetKind::weather:
            services.weather = &WeatherMonitor::shared();
            break;
        case WidgetKind::nextEvent:
            services.calendar = &CalendarMonitor::shared();
            services.clock = &TileClock::shared();
            break;
        // Find My shows no service, so its set stays empty.
        case WidgetKind::findMy:
            break;
        }
        return services;
    }));
}

std::unique_ptr<WidgetTilePainter> WidgetTileFactory::create(WidgetKind kind) const
{
    const Services s = m_services(kind);
    // A missing driver falls back to the shared one, so the kinds that animate always get a valid
    // reference.
    AnimationDriver& animations = s.animations ? *s.animations : AnimationDriver::shared();
    std::unique_ptr<TileContent> content;
    // Each case builds its content only when the pointers it needs are set; a missing one leaves
    // content null, and the tile is not made.
    switch (kind) {
    case WidgetKind::clock:
        if (s.clock)
            content = std::make_unique<ClockTile>(*s.clock);
        break;
    case WidgetKind::date:
        if (s.clock)
            content = std::make_unique<DateTile>(*s.clock);
        break;
    case WidgetKind::worldClock:
        if (s.clock)
            content = std::make_unique<WorldClockTile>(*s.clock);
        break;
    case WidgetKind::pomodoro:
        if (s.pomodoro)
            content = std::make_unique<PomodoroTile>(*s.pomodoro, animations);
        break;
    // FindMyTile takes no service, so this kind is made whatever the lookup returns.
    case WidgetKind::findMy:
        content = std::make_unique<FindMyTile>();
        break;
    case WidgetKind::shelf:
        if (s.shelf)
            content = std::make_unique<ShelfTile>(*s.shelf, animations);
        break;
    case WidgetKind::battery:
    case WidgetKind::cpu:
    case WidgetKind::memory:
    case WidgetKind::disk:
        // The four gauge kinds share one content type, which is told the kind to pick what it
        // shows.
        if (s.system)
            content = std::make_unique<GaugeTile>(kind, *s.system, animations);
        break;
    case WidgetKind::network:
        if (s.system)
            content = std::make_unique<NetworkTile>(*s.system);
        break;
    case WidgetKind::bluetooth:
        if (s.bluetooth)
            content = std::make_unique<BluetoothTile>(*s.bluetooth, animations);
        break;
    case WidgetKind::quickToggles:
        if (s.toggles)
            content = std::make_unique<QuickTogglesTile>(*s.toggles);
        break;
    case WidgetKind::nowPlaying:
        if (s.nowPlaying)
            content = std::make_unique<NowPlayingTile>(*s.nowPlaying, animations);
        break;
    case WidgetKind::weather:
        if (s.weather)
            content = std::make_unique<WeatherTile>(*s.weather);
        break;
    case WidgetKind::nextEvent:
        if (s.calendar && s.clock)
            content = std::make_unique<NextEventTile>(*s.calendar, *s.clock);
        break;
    }
    if (!content)
        return nullptr;
    // The tile takes ownership of the content and has no parent, so the caller owns the tile
    // through the returned pointer.
    return std::make_unique<WidgetTile>(kind, std::move(content));
}

std::function<std::unique_ptr<WidgetTilePainter>(WidgetKind kind)> WidgetTileFactory::painterFactory() const
{
    // Captures the factory by value, copying its lookup, so the hook stays valid after this
    // factory is destroyed; each call makes a new tile.
    return [factory = *this](WidgetKind kind) { return factory.create(kind); };
}

} // namespace orvik
