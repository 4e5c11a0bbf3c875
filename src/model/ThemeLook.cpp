/*
 * Two mirror-image copies between DockTheme and DockSettings over the same 17 appearance fields.
 * Applying a theme made by themeFromSettings restores exactly those fields and nothing else. A
 * field added to one function and not the other is dropped on a round trip, so the two lists must
 * change together.
 */
#include "model/ThemeLook.h"

namespace orvik {

// Values are copied as they are, with no range check here; ThemeFile::decode is where the numbers
// of a file are clamped.
void applyTheme(const DockTheme& theme, DockSettings& settings) {
    settings.iconSize = theme.iconSize;
    settings.spacing = theme.spacing;
    settings.padding = theme.padding;
    settings.cornerRadius = theme.cornerRadius;
    settings.customIconShape = theme.customIconShape;
    settings.iconCornerFraction = theme.iconCornerFraction;
    settings.magnification = theme.magnification;
    settings.magnificationScale = theme.magnificationScale;
    settings.backgroundStyle = theme.backgroundStyle;
    settings.tint = theme.tint;
    settings.gradientEnd = theme.gradientEnd;
    settings.borderColor = theme.borderColor;
    settings.borderWidth = theme.borderWidth;
    settings.shadow = theme.shadow;
    settings.indicatorColor = theme.indicatorColor;
    settings.widgetTileColor = theme.widgetTileColor;
    settings.indicatorStyle = theme.indicatorStyle;
}

// id and name come from the arguments rather than the settings. The 17 assignments that follow
// mirror applyTheme field for field.
DockTheme themeFromSettings(const QUuid& id, const QString& name, const DockSettings& settings) {
    DockTheme theme;
    theme.id = id;
    theme.name = name;
    theme.iconSize = settings.iconSize;
    theme.spacing = settings.spacing;
    theme.padding = settings.padding;
    theme.cornerRadius = settings.cornerRadius;
    theme.customIconShape = settings.customIconShape;
    theme.iconCornerFraction = settings.iconCornerFraction;
    theme.magnification = settings.magnification;
    theme.magnificationScale = settings.magnificationScale;
    theme.backgroundStyle = settings.backgroundStyle;
    theme.tint = settings.tint;
    theme.gradientEnd = settings.gradientEnd;
    theme.borderColor = settings.borderColor;
    theme.borderWidth = settings.borderWidth;
    theme.shadow = settings.shadow;
    theme.indicatorColor = settings.indicatorColor;
    theme.widgetTileColor = settings.widgetTileColor;
    theme.indicatorStyle = settings.indicatorStyle;
    return theme;
}

} // namespace orvik
