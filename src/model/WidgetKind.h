#pragma once

#include "model/RawValueEnum.h"

#include <QString>

namespace orvik {

// The sixteen widget kinds a dock can hold.
enum class WidgetKind {
    clock,
    date,
    battery,
    cpu,
    nowPlaying,
    weather,
    nextEvent,
    bluetooth,
    network,
    memory,
    disk,
    pomodoro,
    worldClock,
    quickToggles,
    findMy,
    shelf,
};

template <> struct EnumRawValues<WidgetKind> {
    static constexpr std::string_view typeName = "WidgetKind";
    static constexpr std::array<std::string_view, 16> values = {
        "clock",   "date",   "battery", "cpu",      "nowPlaying", "weather",      "nextEvent", "bluetooth",
        "network", "memory", "disk",    "pomodoro", "worldClock", "quickToggles", "findMy",    "shelf"};
};

// The texts by which the dock and the settings window present a kind.
QString title(WidgetKind kind);
// The name of the symbol image that marks the kind.
QString symbol(WidgetKind kind);
// The one-line description shown in the widget gallery.
QString subtitle(WidgetKind kind);

// Kinds whose tile may be wider (and taller) than one icon; only these have a per-kind size
// in the settings (DockSettings::widgetWidth / widgetHeight).
bool isResizable(WidgetKind kind);
// Kinds that offer further options in the settings window.
bool hasOptions(WidgetKind kind);

} // namespace orvik
