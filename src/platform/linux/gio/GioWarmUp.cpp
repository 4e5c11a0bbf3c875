/*
 * Hands g_vfs_get_default to a worker from the constructor, so building this never waits on the
 * VFS.
 */
#include "platform/linux/gio/GioWarmUp.h"

#include "platform/Background.h"
#include "platform/linux/gio/GLibIncludes.h"

namespace orvik::platform {

GioWarmUp::GioWarmUp()
{
    startWorker([] { g_vfs_get_default(); });
}

} // namespace orvik::platform
