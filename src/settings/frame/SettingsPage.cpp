/*
 * Maps each SettingsPage to its stored raw value, title, symbol name and subtitle through one
 * table indexed by the enum's value. Every SettingsPages lookup goes through textOf. fromRawValue
 * walks the pages in sidebar order and compares raw strings.
 */
#include "settings/frame/SettingsPage.h"

namespace orvik {

namespace {

struct PageText {
    const char* raw;
    const char* title;
    const char* symbol;
    const char* subtitle;
};

// In the order of SettingsPage.
constexpr std::array<PageText, 8> pageTexts = {{
    {"dock", "Dock", "dock.rectangle", "Apps, spacers and order"},
    {"widgets", "Widgets", "square.grid.2x2.fill", "Add live little extras to your dock"},
    {"themes", "Themes", "paintpalette.fill", "A whole new vibe in one click"},
    {"appearance", "Appearance", "slider.horizontal.3", "Colors, sizes, every detail"},
    {"icons", "Icons", "app.badge.fill", "Icon shape, custom icons and icon packs"},
    {"behavior", "Behavior", "cursorarrow.motionlines", "Position, hiding, displays and interactions"},
    {"profiles", "Profiles", "person.2.fill", "Different docks for different things"},
    {"general", "General", "gearshape.fill", "Behavior and system settings"},
}};

const PageText& textOf(SettingsPage page)
{
    return pageTexts[static_cast<size_t>(page)];
}

} // namespace

QString SettingsPages::rawValue(SettingsPage page)
{
    return QString::fromLatin1(textOf(page).raw);
}

std::optional<SettingsPage> SettingsPages::fromRawValue(const QString& raw)
{
    // This is a linear scan over the eight pages; an unknown or empty string matches none and
    // yields nullopt.
    for (SettingsPage page : all) {
        if (raw == QLatin1String(textOf(page).raw))
            return page;
    }
    return std::nullopt;
}

QString SettingsPages::title(SettingsPage page)
{
    return QString::fromUtf8(textOf(page).title);
}

QString SettingsPages::symbol(SettingsPage page)
{
    return QString::fromLatin1(textOf(page).symbol);
}

QString SettingsPages::subtitle(SettingsPage page)
{
    return QString::fromUtf8(textOf(page).subtitle);
}

} // namespace orvik
