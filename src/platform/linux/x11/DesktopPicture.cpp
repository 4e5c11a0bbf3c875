/*
 * Hands out the process-wide desktop picture source: whatever setShared() installed, else one
 * freedesktop backend made on first use and kept until exit.
 */
#include "platform/linux/x11/DesktopPicture.h"

#include "platform/linux/x11/FreedesktopDesktopPicture.h"

namespace orvik::platform {

namespace {
DesktopPicture* installed = nullptr;
} // namespace

DesktopPicture& DesktopPicture::shared()
{
    if (installed)
        return *installed;
    static FreedesktopDesktopPicture freedesktop;
    return freedesktop;
}

void DesktopPicture::setShared(DesktopPicture* picture)
{
    installed = picture;
}

} // namespace orvik::platform
