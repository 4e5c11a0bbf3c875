/*
 * All presentation texts for a kind come from one table indexed by the enum's numeric value, so
 * its rows must stay in declaration order. The three text getters each read one column of that
 * table. isResizable and hasOptions are separate switches, and every resizable kind also counts as
 * having options.
 */
#include "model/WidgetKind.h"

namespace orvik {

namespace {

// Three UTF-8 C strings that the getters decode into QString on each call.
struct CatalogueEntry {
    const char* title;
    const char* symbol;
    const char* subtitle;
};

// In case order.
constexpr std::array<CatalogueEntry, caseCount<WidgetKind>()> catalogue{{
    {"Clock", "clock", "Analog clock with a sweeping second hand"},
    {"Calendar", "calendar", "Today's date, like a calendar page"},
    {"Battery", "battery.75percent", "Battery level and charging state"},
    {"CPU", "cpu", "Live CPU usage"},
    {"Now Playing", "music.note", "Any music player: artwork and controls"},
    {"Weather", "cloud.sun.fill", "Temperature and conditions for your location or a chosen city"},
    {"Next Event", "calendar.badge.clock", "Your next calendar event and time until it starts"},
    {"Bluetooth Batteries", "airpodspro", "Headphones, keyboard and mouse battery levels"},
    {"Network Speed", "arrow.up.arrow.down", "Live download and upload speed"},
    {"RAM", "memorychip", "Memory in use"},
    {"Disk", "internaldrive", "Disk space used"},
    {"Pomodoro", "timer", "Focus timer: click to start"},
    {"World Clocks", "globe", "Time in the cities you pick"},
    {"Quick Toggles", "switch.2", "Dark Mode, sound, Wi-Fi, sleep display"},
    {"Find My", "location.fill", "A location mark; clicking it does nothing on Linux"},
    {"File Shelf", "tray.full.fill", "Drop files here for later, drag them out when you need them"},
}};

// The kind's underlying value is the row index: WidgetKind::weather is 5 and reads the Weather
// row. at() throws std::out_of_range for a value past the table.
const CatalogueEntry& entryOf(WidgetKind kind) {
    return catalogue.at(static_cast<std::size_t>(kind));
}

} // namespace

QString title(WidgetKind kind) {
    return QString::fromUtf8(entryOf(kind).title);
}

QString symbol(WidgetKind kind) {
    return QString::fromUtf8(entryOf(kind).symbol);
}

QString subtitle(WidgetKind kind) {
    return QString::fromUtf8(entryOf(kind).subtitle);
}

// Six kinds are resizable; the default branch makes any other kind, including one added later,
// non-resizable.
bool isResizable(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::nowPlaying:
    case WidgetKind::nextEvent:
    case WidgetKind::bluetooth:
    case WidgetKind::network:
    case WidgetKind::worldClock:
    case WidgetKind::quickToggles:
        return true;
    default:
        return false;
    }
}

// weather, pomodoro and shelf have options without a size, so nine kinds report true in total.
bool hasOptions(WidgetKind kind) {
    return isResizable(kind) || kind == WidgetKind::weather || kind == WidgetKind::pomodoro ||
           kind == WidgetKind::shelf;
}

} // namespace orvik
