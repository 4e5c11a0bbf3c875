#pragma once

#include "model/BackgroundStyle.h"
#include "model/CodableColor.h"
#include "model/Decoded.h"
#include "model/DockPosition.h"
#include "model/DockScreenMode.h"
#include "model/IndicatorStyle.h"
#include "model/WidgetKind.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orvik {

// Every appearance and behaviour setting of the dock and its widgets. A default-constructed
// value holds the defaults. Lengths are in points, times in seconds. No ranges are imposed.
struct DockSettings {
    double iconSize = 52;
    double spacing = 6;
    double padding = 8;
    double cornerRadius = 22;
    double bottomOffset = 6;
    bool customIconShape = true;
    double iconCornerFraction = 0.5;
    double nowPlayingWidth = 4.2;
    double nowPlayingHeight = 1.0;
    // Per-kind sizes of the resizable widget kinds, keyed by the kind's raw value.
    QMap<QString, double> widgetWidths;
    QMap<QString, double> widgetHeights;
    bool magnification = true;
    double magnificationScale = 1.6;
    BackgroundStyle backgroundStyle = BackgroundStyle::solid;
    CodableColor tint{0.11, 0.11, 0.122, 0.94};
    CodableColor gradientEnd{0.25, 0.1, 0.35, 0.6};
    CodableColor borderColor{1, 1, 1, 0.08};
    double borderWidth = 1;
    bool shadow = true;
    bool showRunningIndicator = true;
    CodableColor indicatorColor{1, 1, 1, 0.85};
    CodableColor widgetTileColor{0.17, 0.17, 0.185, 1};
    IndicatorStyle indicatorStyle = IndicatorStyle::dot;
    bool folderStackPreview = true;
    bool showBadges = true;
    bool bounceOnLaunch = true;
    bool showRunningApps = true;
    bool hideSystemDock = false;
    DockPosition position = DockPosition::bottom;
    bool autoHide = false;
    double autoHideDelay = 0.15;
    DockScreenMode screenMode = DockScreenMode::followMouse;
    double screenSwitchDelay = 0.35;
    QString screenName;
    bool windowPreviews = false;
    bool openFilesOnDrop = true;
    QStringList worldClockZones{QStringLiteral("Europe/Istanbul"), QStringLiteral("Europe/London"),
                                QStringLiteral("America/New_York"), QStringLiteral("Asia/Tokyo")};
    double pomodoroMinutes = 25;
    double breakMinutes = 5;
    QString weatherCity;
    bool useFahrenheit = false;
    bool shelfRemoveAfterDrag = true;

    // The number of fields, which is also the number of keys of the stored object.
    static constexpr int fieldCount = 42;

    // Width and height of a widget kind's tile in multiples of `iconSize`, before the item's
    // own scales. Kinds that are not resizable are 1 x 1 whatever the tables hold.
    double widgetWidth(WidgetKind kind) const;
    double widgetHeight(WidgetKind kind) const;

    // One object whose keys are exactly the field names.
    QJsonObject toJson() const;
    // Strict: every field's key must be present with a value of the right type; keys the
    // record does not define are ignored.
    static Decoded<DockSettings> fromJson(const QJsonValue& json);
    // Tolerant: the stored object's keys replace the defaults' keys wholesale (a colour is
    // replaced as a whole), the result is read strictly. Missing keys take their defaults;
    // one value of the wrong type fails the whole read.
    static Decoded<DockSettings> fromJsonMergedOverDefaults(const QJsonValue& json);

    friend bool operator==(const DockSettings&, const DockSettings&) = default;
};

size_t qHash(const DockSettings& settings, size_t seed = 0) noexcept;

} // namespace orvik
