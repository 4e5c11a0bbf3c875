#include "app/SharedServices.h"

#include "system/BadgeMonitor.h"
#include "system/FolderCache.h"
#include "widgets/TrashMonitor.h"

namespace orvik {

SharedServices SharedServices::system()
{
    SharedServices services;
    services.create = [] {
        BadgeMonitor::shared();
        TrashMonitor::shared();
        FolderCache::shared();
    };
    services.refresh = [] {
        FolderCache::shared().refreshAll();
        TrashMonitor::shared().check();
    };
    return services;
}

} // namespace orvik
