/*
 * Installs makers for the GIO app catalogue and the GSettings favourites; each is a lambda that
 * allocates a new instance, which the shared accessors call when first asked.
 */
#include "platform/linux/gio/GioDesktop.h"

#include "platform/AppCatalog.h"
#include "platform/DesktopFavorites.h"
#include "platform/linux/gio/GSettingsDesktopFavorites.h"
#include "platform/linux/gio/GioAppCatalog.h"

namespace orvik::platform {

void useGioDesktop()
{
    AppCatalog::setDesktopCatalogMaker([]() -> AppCatalog* { return new GioAppCatalog; });
    DesktopFavorites::setDesktopFavoritesMaker(
        []() -> DesktopFavorites* { return new GSettingsDesktopFavorites; });
}

} // namespace orvik::platform
