#include "app/SharedServices.h"

#include "model/DockStore.h"
#include "system/AppLauncher.h"
#include "system/BadgeMonitor.h"
#include "system/FolderCache.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/BluetoothMonitor.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/NowPlayingMonitor.h"
#include "widgets/QuickToggles.h"
#include "widgets/TrashMonitor.h"
#include "widgets/WeatherMonitor.h"

namespace orvik {

namespace {

// The monitor of a widget's service once something made it, or, while the dock shows that
// widget, made now; a dock without the widget never makes it nor loads what it talks to
// (network access, calendar files, Bluetooth and media players on the buses).
template <typename Monitor> Monitor* widgetMonitor(WidgetKind kind)
{
    if (Monitor* made = Monitor::sharedIfMade())
        return made;
    return DockStore::shared().hasWidget(kind) ? &Monitor::shared() : nullptr;
}

} // namespace

SharedServices SharedServices::system()
{
    SharedServices services;
    // Each queues or runs its first refresh, which starts its timer only when the dock's items
    // give it something to do.
    services.create = [] {
        BadgeMonitor::shared();
        TrashMonitor::shared();
        FolderCache::shared();
        // The now-playing tap opens the player of the track shown; without the monitor there is
        // no track.
        AppLauncher::shared().setPlayerSource([] {
            const NowPlayingMonitor* nowPlaying = NowPlayingMonitor::sharedIfMade();
            const std::optional<NowPlayingTrack>* track = nowPlaying ? &nowPlaying->track() : nullptr;
            return track && *track ? nowPlayingPlayerRawValue((*track)->player) : QString();
        });
        QuickToggles::shared();
    };
    services.refresh = [] {
        // Windows go to the apps the dock keeps first, so a newly kept launcher takes its app's
        // windows from the tile they had.
        RunningAppsMonitor::shared().refresh();
        FolderCache::shared().refreshAll();
        TrashMonitor::shared().check();
        if (WeatherMonitor* weather = widgetMonitor<WeatherMonitor>(WidgetKind::weather))
            weather->refresh(false);
        if (CalendarMonitor* calendar = widgetMonitor<CalendarMonitor>(WidgetKind::nextEvent))
            calendar->refresh();
        if (BluetoothMonitor* bluetooth = widgetMonitor<BluetoothMonitor>(WidgetKind::bluetooth))
            bluetooth->refresh();
        QuickToggles::shared().refresh();
        if (NowPlayingMonitor* nowPlaying = widgetMonitor<NowPlayingMonitor>(WidgetKind::nowPlaying))
            nowPlaying->refresh();
        BadgeMonitor::shared().poll();
    };
    return services;
}

} // namespace orvik
