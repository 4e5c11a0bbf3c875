#include "widgets/tiles/WidgetTileFactory.h"

#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/tiles/ClockTile.h"
#include "widgets/tiles/DateTile.h"
#include "widgets/tiles/FindMyTile.h"
#include "widgets/tiles/PomodoroTile.h"
#include "widgets/tiles/ShelfTile.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WidgetTile.h"
#include "widgets/tiles/WorldClockTile.h"

namespace orvik {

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
        default:
            break;
        }
        return services;
    }));
}

std::unique_ptr<WidgetTilePainter> WidgetTileFactory::create(WidgetKind kind) const
{
    const Services s = m_services(kind);
    std::unique_ptr<TileContent> content;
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
            content = std::make_unique<PomodoroTile>(*s.pomodoro);
        break;
    case WidgetKind::findMy:
        content = std::make_unique<FindMyTile>();
        break;
    case WidgetKind::shelf:
        if (s.shelf)
            content = std::make_unique<ShelfTile>(*s.shelf);
        break;
    case WidgetKind::battery:
    case WidgetKind::cpu:
    case WidgetKind::memory:
    case WidgetKind::disk:
    case WidgetKind::nowPlaying:
    case WidgetKind::weather:
    case WidgetKind::nextEvent:
    case WidgetKind::bluetooth:
    case WidgetKind::network:
    case WidgetKind::quickToggles:
        break;
    }
    if (!content)
        return nullptr;
    return std::make_unique<WidgetTile>(kind, std::move(content));
}

std::function<std::unique_ptr<WidgetTilePainter>(WidgetKind kind)> WidgetTileFactory::painterFactory() const
{
    return [factory = *this](WidgetKind kind) { return factory.create(kind); };
}

} // namespace orvik
