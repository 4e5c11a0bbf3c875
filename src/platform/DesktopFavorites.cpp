#include "platform/DesktopFavorites.h"

namespace orvik::platform {

namespace {

DesktopFavorites*& installedFavorites()
{
    static DesktopFavorites* favorites = nullptr;
    return favorites;
}

DesktopFavorites::Maker& desktopFavoritesMaker()
{
    static DesktopFavorites::Maker maker = nullptr;
    return maker;
}

// What shared() hands out before a backend is known: a desktop without favourites.
class NoDesktopFavorites final : public DesktopFavorites {
public:
    QStringList desktopIds() override { return {}; }
};

} // namespace

DesktopFavorites& DesktopFavorites::shared()
{
    if (DesktopFavorites* favorites = installedFavorites())
        return *favorites;
    static DesktopFavorites* desktop =
        desktopFavoritesMaker() ? desktopFavoritesMaker()() : new NoDesktopFavorites;
    return *desktop;
}

void DesktopFavorites::setShared(DesktopFavorites* favorites)
{
    installedFavorites() = favorites;
}

void DesktopFavorites::setDesktopFavoritesMaker(Maker maker)
{
    desktopFavoritesMaker() = maker;
}

} // namespace orvik::platform
