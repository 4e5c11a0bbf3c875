/*
 * Reads the GSettings key alone, never the portal, so nothing waits on the bus.
 */
#include "platform/linux/dbus/DesktopAppearance.h"

#include "platform/linux/dbus/ColorSchemeSetting.h"

namespace orvik::platform {

std::optional<bool> desktopPrefersDark()
{
    return ColorSchemeSetting::settingIsDark();
}

} // namespace orvik::platform
