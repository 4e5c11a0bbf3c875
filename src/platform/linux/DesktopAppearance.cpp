#include "platform/linux/DesktopAppearance.h"

#include "platform/linux/ColorSchemeSetting.h"

namespace orvik::platform {

std::optional<bool> desktopPrefersDark()
{
    return ColorSchemeSetting::settingIsDark();
}

} // namespace orvik::platform
