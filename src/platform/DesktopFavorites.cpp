#include "platform/DesktopFavorites.h"

#include "platform/GSettingsDesktopFavorites.h"

namespace orvik::platform {

namespace {

DesktopFavorites*& installedFavorites()
{
    static DesktopFavorites* favorites = nullptr;
    return favorites;
}

} // namespace

DesktopFavorites& DesktopFavorites::shared()
{
    if (DesktopFavorites* favorites = installedFavorites())
        return *favorites;
    static GSettingsDesktopFavorites gnomeShell;
    return gnomeShell;
}

void DesktopFavorites::setShared(DesktopFavorites* favorites)
{
    installedFavorites() = favorites;
}

} // namespace orvik::platform
