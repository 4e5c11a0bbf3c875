#include "app/SharedServices.h"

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

SharedServices SharedServices::system()
{
    SharedServices services;
    // Each queues or runs its first refresh, which starts its timer only when the dock's items
    // give it something to do.
    services.create = [] {
        BadgeMonitor::shared();
        TrashMonitor::shared();
        FolderCache::shared();
        NowPlayingMonitor& nowPlaying = NowPlayingMonitor::shared();
        // The now-playing tap opens the player of the track shown.
        AppLauncher::shared().setPlayerSource([&nowPlaying] {
            const std::optional<NowPlayingTrack>& track = nowPlaying.track();
            return track ? nowPlayingPlayerRawValue(track->player) : QString();
        });
        WeatherMonitor::shared();
        CalendarMonitor::shared();
        BluetoothMonitor::shared();
        QuickToggles::shared();
    };
    services.refresh = [] {
        // Windows go to the apps the dock keeps first, so a newly kept launcher takes its app's
        // windows from the tile they had.
        RunningAppsMonitor::shared().refresh();
        FolderCache::shared().refreshAll();
        TrashMonitor::shared().check();
        WeatherMonitor::shared().refresh(false);
        CalendarMonitor::shared().refresh();
        BluetoothMonitor::shared().refresh();
        QuickToggles::shared().refresh();
        NowPlayingMonitor::shared().refresh();
        BadgeMonitor::shared().poll();
    };
    return services;
}

} // namespace orvik
