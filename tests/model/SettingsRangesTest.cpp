#include "model/SettingsRanges.h"

#include "model/DockItem.h"
#include "model/DockSettings.h"
#include "model/DockTheme.h"
#include "model/DockThemePreset.h"
#include "model/ThemeFile.h"
#include "model/ThemeLook.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvik;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

// What the record's own code makes (the defaults, the presets) lies inside the ranges, so
// clamping never changes a value the dock made itself.
TEST(SettingsRanges, TheDefaultsAndPresetsLieInside)
{
    QStringList clamped;
    DockSettings settings;
    SettingsRanges::clamp(settings, clamped);
    EXPECT_EQ(settings, DockSettings());
    for (const std::string_view raw : EnumRawValues<DockThemePreset>::values) {
        DockSettings preset;
        applyPreset(*fromRawValue<DockThemePreset>(QString::fromLatin1(raw.data(), qsizetype(raw.size()))),
                    preset);
        const DockSettings before = preset;
        SettingsRanges::clamp(preset, clamped);
        EXPECT_EQ(preset, before) << raw;
    }
    for (std::size_t index = 0; index < EnumRawValues<WidgetKind>::values.size(); ++index) {
        const auto kind = static_cast<WidgetKind>(index);
        EXPECT_TRUE(SettingsRanges::widgetWidth(kind).contains(DockSettings().widgetWidth(kind))) << index;
        if (isResizable(kind)) {
            EXPECT_TRUE(SettingsRanges::widgetHeight.contains(DockSettings().widgetHeight(kind))) << index;
        }
    }
    EXPECT_TRUE(clamped.isEmpty()) << clamped.join(u'\n').toStdString();
}

// Numbers that are no numbers: an infinity goes to the nearer end, NaN to the default (a scale
// or a widget size to none, so the kind's own applies). Each change is noted.
TEST(SettingsRanges, InfinitiesGoToTheNearerEndAndNaNToTheDefault)
{
    DockSettings settings;
    settings.iconSize = notANumber;
    settings.magnificationScale = infinity;
    settings.padding = -infinity;
    settings.tint.a = notANumber;
    settings.widgetWidths.insert(QStringLiteral("nowPlaying"), notANumber);
    settings.widgetHeights.insert(QStringLiteral("nowPlaying"), infinity);
    QStringList clamped;
    SettingsRanges::clamp(settings, clamped);
    EXPECT_EQ(settings.iconSize, DockSettings().iconSize);
    EXPECT_EQ(settings.magnificationScale, SettingsRanges::magnificationScale.maximum);
    EXPECT_EQ(settings.padding, SettingsRanges::padding.minimum);
    EXPECT_EQ(settings.tint.a, DockSettings().tint.a);
    EXPECT_FALSE(settings.widgetWidths.contains(QStringLiteral("nowPlaying")));
    EXPECT_EQ(settings.widgetHeights.value(QStringLiteral("nowPlaying")),
              SettingsRanges::widgetHeight.maximum);
    EXPECT_EQ(clamped.size(), 6) << clamped.join(u'\n').toStdString();
    EXPECT_TRUE(clamped.contains(QStringLiteral("iconSize nan → 52")));
    EXPECT_TRUE(clamped.contains(QStringLiteral("magnificationScale inf → 2.5")));

    DockItem item = DockItem::make(DockItem::Kind::spacer(infinity));
    item.widthScale = notANumber;
    item.heightScale = -infinity;
    clamped.clear();
    SettingsRanges::clamp(item, clamped);
    EXPECT_EQ(item.kind, DockItem::Kind::spacer(SettingsRanges::spacerWidth.maximum));
    EXPECT_FALSE(item.widthScale.has_value());
    EXPECT_EQ(item.heightScale, SettingsRanges::itemScale.minimum);
    EXPECT_EQ(clamped.size(), 3);

    DockTheme theme;
    theme.borderWidth = notANumber;
    theme.cornerRadius = infinity;
    clamped.clear();
    SettingsRanges::clamp(theme, clamped);
    EXPECT_EQ(theme.borderWidth, DockSettings().borderWidth);
    EXPECT_EQ(theme.cornerRadius, SettingsRanges::cornerRadius.maximum);
    EXPECT_EQ(clamped.size(), 2);
}

// A theme file goes through the same table as the stored settings and themes.
TEST(SettingsRanges, ThemeFilesShareTheTable)
{
    DockTheme theme;
    theme.iconSize = 1e6;
    theme.spacing = -3;
    theme.borderColor.r = 4;
    DockSettings settings;
    applyTheme(theme, settings);
    QStringList clamped;
    SettingsRanges::clamp(settings, clamped);
    const DockTheme fromFile = ThemeFile::clamped(theme);
    EXPECT_EQ(fromFile, themeFromSettings(theme.id, theme.name, settings));
    EXPECT_EQ(fromFile.iconSize, SettingsRanges::iconSize.maximum);
}
