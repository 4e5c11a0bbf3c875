/*
 * Applies the range table to stored records. Two tables pair each number and colour field of
 * DockSettings with its name through member pointers, and clamp walks them. Each value is moved
 * into its range, with the field of a default-constructed DockSettings as the NaN fallback, and
 * every change appends a "name old → new" line. Widget size maps are clamped per resizable kind.
 * Themes are clamped by a round trip through settings, and items have their optional scales and a
 * spacer's width clamped.
 */
#include "model/SettingsRanges.h"

#include "model/DockItem.h"
#include "model/DockSettings.h"
#include "model/DockTheme.h"
#include "model/ThemeLook.h"

namespace orvik::SettingsRanges {

namespace {

// The member pointer lets one loop read and write every field with its own range and default.
struct NumberField {
    const char* name;
    double DockSettings::*field;
    SettingRange range;
};

struct ColorField {
    const char* name;
    CodableColor DockSettings::*field;
};

// Every number of the settings with its range, in the record's order.
const NumberField numberFields[] = {
    {"iconSize", &DockSettings::iconSize, iconSize},
    {"spacing", &DockSettings::spacing, spacing},
    {"padding", &DockSettings::padding, padding},
    {"cornerRadius", &DockSettings::cornerRadius, cornerRadius},
    {"bottomOffset", &DockSettings::bottomOffset, bottomOffset},
    {"iconCornerFraction", &DockSettings::iconCornerFraction, iconCornerFraction},
    {"nowPlayingWidth", &DockSettings::nowPlayingWidth, widgetWidth(WidgetKind::nowPlaying)},
    {"nowPlayingHeight", &DockSettings::nowPlayingHeight, widgetHeight},
    {"magnificationScale", &DockSettings::magnificationScale, magnificationScale},
    {"borderWidth", &DockSettings::borderWidth, borderWidth},
    {"autoHideDelay", &DockSettings::autoHideDelay, autoHideDelay},
    {"screenSwitchDelay", &DockSettings::screenSwitchDelay, screenSwitchDelay},
    {"pomodoroMinutes", &DockSettings::pomodoroMinutes, pomodoroMinutes},
    {"breakMinutes", &DockSettings::breakMinutes, breakMinutes},
};

// Colours carry no range of their own; each of their four components is clamped to colorComponent.
const ColorField colorFields[] = {
    {"tint", &DockSettings::tint},
    {"gradientEnd", &DockSettings::gradientEnd},
    {"borderColor", &DockSettings::borderColor},
    {"indicatorColor", &DockSettings::indicatorColor},
    {"widgetTileColor", &DockSettings::widgetTileColor},
};

// Six significant digits: 2000 prints as "2000" and 0.123456789 as "0.123457".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// Clamps one number, noting the change under `name`.
void clampNumber(double& value, const SettingRange& range, double fallback, const QString& name,
                 QStringList& clamped)
{
    const double inRange = range.clamp(value, fallback);
    // NaN compares unequal to everything, itself included, so it is always noted.
    if (inRange == value)
        return;
    // Example: spacing -3 with range 0..24 appends "spacing -3 → 0" and stores 0.
    clamped.append(QStringLiteral("%1 %2 → %3").arg(name, numberText(value), numberText(inRange)));
    value = inRange;
}

// The sizes kept for the resizable kinds; a size that is not a number is forgotten.
void clampWidgetSizes(QMap<QString, double>& sizes, const char* table, bool widths, QStringList& clamped)
{
    // erase() returns the next position, so the iterator advances in the other branches only.
    for (auto it = sizes.begin(); it != sizes.end();) {
        const std::optional<WidgetKind> kind = fromRawValue<WidgetKind>(it.key());
        // Keys that name no known kind, or a kind that cannot be resized, are skipped untouched.
        if (!kind || !isResizable(*kind)) {
            ++it;
            continue;
        }
        const QString name = QStringLiteral("%1.%2").arg(QLatin1String(table), it.key());
        // x != x holds only for NaN; such an entry is removed rather than replaced, so the kind
        // falls back to its default size.
        if (it.value() != it.value()) {
            clamped.append(QStringLiteral("%1 nan → the kind's default").arg(name));
            it = sizes.erase(it);
            continue;
        }
        // Widths use each kind's own range and heights share widgetHeight; for example, a
        // bluetooth width of 7 becomes 5.
        const SettingRange range = widths ? widgetWidth(*kind) : widgetHeight;
        // NaN was already removed above, so the minimum fallback is never taken here.
        clampNumber(it.value(), range, range.minimum, name, clamped);
        ++it;
    }
}

} // namespace

// Kinds not listed get 1..1, so any stored width clamps to 1.
SettingRange widgetWidth(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::nowPlaying:
        return {2.2, 6};
    case WidgetKind::nextEvent:
        return {2, 6};
    case WidgetKind::bluetooth:
        return {1, 5};
    case WidgetKind::network:
        return {1, 3.5};
    case WidgetKind::worldClock:
        return {1, 6};
    case WidgetKind::quickToggles:
        return {1, 4};
    default:
        break;
    }
    return {1, 1};
}

// The lines in `clamped` come in table order: numbers first, then colour components, then widget
// widths and heights.
void clamp(DockSettings& settings, QStringList& clamped)
{
    const DockSettings defaults;
    for (const NumberField& number : numberFields)
        clampNumber(settings.*number.field, number.range, defaults.*number.field,
                    QString::fromLatin1(number.name), clamped);
    for (const ColorField& color : colorFields) {
        CodableColor& value = settings.*color.field;
        const CodableColor& fallback = defaults.*color.field;
        const QString name = QString::fromLatin1(color.name);
        clampNumber(value.r, colorComponent, fallback.r, name + QStringLiteral(".r"), clamped);
        clampNumber(value.g, colorComponent, fallback.g, name + QStringLiteral(".g"), clamped);
        clampNumber(value.b, colorComponent, fallback.b, name + QStringLiteral(".b"), clamped);
        clampNumber(value.a, colorComponent, fallback.a, name + QStringLiteral(".a"), clamped);
    }
    clampWidgetSizes(settings.widgetWidths, "widgetWidths", true, clamped);
    clampWidgetSizes(settings.widgetHeights, "widgetHeights", false, clamped);
}

// applyTheme fills a fresh DockSettings, and themeFromSettings rebuilds the theme with its own id
// and name. Changes are therefore noted under the settings field names.
void clamp(DockTheme& theme, QStringList& clamped)
{
    // Through the settings, so a theme's numbers have exactly the ranges of the settings fields.
    DockSettings settings;
    applyTheme(theme, settings);
    clamp(settings, clamped);
    theme = themeFromSettings(theme.id, theme.name, settings);
}

void clamp(DockItem& item, QStringList& clamped)
{
    for (auto [scale, name] :
         {std::pair{&item.widthScale, "widthScale"}, std::pair{&item.heightScale, "heightScale"}}) {
        // An absent scale stays absent.
        if (!*scale)
            continue;
        // A NaN scale is reset to none instead of taking a default.
        if (**scale != **scale) {
            clamped.append(QStringLiteral("%1 nan → none").arg(QLatin1String(name)));
            scale->reset();
            continue;
        }
        // NaN was reset above, so the fallback of 1 is not reached; a widthScale of 3, for
        // example, becomes 2.5.
        clampNumber(**scale, itemScale, 1, QString::fromLatin1(name), clamped);
    }
    // The width is copied out, clamped and then set through a new spacer kind, since asSpacer()
    // gives only a const view. The kind is reassigned even when the width was already in range,
    // and a NaN width takes 0.6 of the default icon size.
    if (const DockItem::Kind::Spacer* spacer = item.kind.asSpacer()) {
        double width = spacer->width;
        clampNumber(width, spacerWidth, 0.6 * DockSettings().iconSize, QStringLiteral("spacer width"),
                    clamped);
        item.kind = DockItem::Kind::spacer(width);
    }
}

} // namespace orvik::SettingsRanges
