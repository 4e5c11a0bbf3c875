#include "platform/linux/gio/GioWarmUp.h"

#include "platform/linux/gio/GLibIncludes.h"

namespace orvik::platform {

GioWarmUp::GioWarmUp()
    : m_thread([] { g_vfs_get_default(); })
{}

GioWarmUp::~GioWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orvik::platform
