/*
 * Tests the catalogue of dock widget kinds and two smaller enums. It covers each kind's raw value,
 * title, symbol, subtitle and two flags, exact case-sensitive parsing of raw values, and how
 * DockSettings works out a widget's tile width and height. Those sizes come from per-kind tables
 * keyed by raw value, from the now-playing settings, and from the count of world-clock zones. Rows
 * in the expected catalogue must follow the order allCases gives.
 */
#include "model/DockSettings.h"
#include "model/StackSort.h"
#include "model/WidgetCategory.h"
#include "model/WidgetKind.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;

namespace {

// raw is the stored text for the kind. resizable and options are the expected results of
// isResizable and hasOptions.
struct CatalogueRow {
    WidgetKind kind;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* subtitle;
    bool resizable;
    bool options;
};

// Rows follow the enum's declaration order, because the test compares allCases()[i] with row i.
const CatalogueRow catalogueRows[] = {
    {WidgetKind::clock, "clock", "Clock", "clock", "Analog clock with a sweeping second hand", false, false},
    {WidgetKind::date, "date", "Calendar", "calendar", "Today's date, like a calendar page", false, false},
    {WidgetKind::battery, "battery", "Battery", "battery.75percent", "Battery level and charging state",
     false, false},
    {WidgetKind::cpu, "cpu", "CPU", "cpu", "Live CPU usage", false, false},
    {WidgetKind::nowPlaying, "nowPlaying", "Now Playing", "music.note",
     "Any music player: artwork and controls", true, true},
    {WidgetKind::weather, "weather", "Weather", "cloud.sun.fill",
     "Temperature and conditions for your location or a chosen city", false, true},
    {WidgetKind::nextEvent, "nextEvent", "Next Event", "calendar.badge.clock",
     "Your next calendar event and time until it starts", true, true},
    {WidgetKind::bluetooth, "bluetooth", "Bluetooth Batteries", "airpodspro",
     "Headphones, keyboard and mouse battery levels", true, true},
    {WidgetKind::network, "network", "Network Speed", "arrow.up.arrow.down", "Live download and upload speed",
     true, true},
    {WidgetKind::memory, "memory", "RAM", "memorychip", "Memory in use", false, false},
    {WidgetKind::disk, "disk", "Disk", "internaldrive", "Disk space used", false, false},
    {WidgetKind::pomodoro, "pomodoro", "Pomodoro", "timer", "Focus timer: click to start", false, true},
    {WidgetKind::worldClock, "worldClock", "World Clocks", "globe", "Time in the cities you pick", true,
     true},
    {WidgetKind::quickToggles, "quickToggles", "Quick Toggles", "switch.2",
     "Dark Mode, sound, Wi-Fi, sleep display", true, true},
    {WidgetKind::findMy, "findMy", "Find My", "location.fill",
     "A location mark; clicking it does nothing on Linux", false, false},
    {WidgetKind::shelf, "shelf", "File Shelf", "tray.full.fill",
     "Drop files here for later, drag them out when you need them", false, true},
};

} // namespace

TEST(WidgetCatalogue, EveryKindHasItsTextsAndFlagsInDeclarationOrder) {
    const auto all = allCases<WidgetKind>();
    // The counts are asserted first, so a kind added without a row stops the test here instead of
    // reading past the table.
    ASSERT_EQ(all.size(), std::size(catalogueRows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CatalogueRow& row = catalogueRows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i], row.kind);
        EXPECT_EQ(rawValue(row.kind), QString::fromUtf8(row.raw));
        EXPECT_EQ(fromRawValue<WidgetKind>(QString::fromUtf8(row.raw)), row.kind);
        EXPECT_EQ(title(row.kind), QString::fromUtf8(row.title));
        EXPECT_EQ(symbol(row.kind), QString::fromUtf8(row.symbol));
        EXPECT_EQ(subtitle(row.kind), QString::fromUtf8(row.subtitle));
        EXPECT_EQ(isResizable(row.kind), row.resizable);
        EXPECT_EQ(hasOptions(row.kind), row.options);
    }
}

// Parsing matches only the exact text: other letter case, surrounding spaces, empty text and an
// underscore spelling all give no value.
TEST(WidgetCatalogue, RawValuesAreCaseSensitiveAndExact) {
    EXPECT_EQ(fromRawValue<WidgetKind>(u"clock"), WidgetKind::clock);
    for (const char* text : {"Clock", "CLOCK", " clock", "clock ", "", "now_playing"})
        EXPECT_FALSE(fromRawValue<WidgetKind>(QString::fromUtf8(text)).has_value()) << text;

    EXPECT_EQ(fromRawValue<StackSort>(u"dateAdded"), StackSort::dateAdded);
    EXPECT_FALSE(fromRawValue<StackSort>(u"DateAdded").has_value());
    // Checks StackSort's count of three and its last raw value, and WidgetCategory's count of five
    // with two of its raw values by position.
    const auto sorts = allCases<StackSort>();
    ASSERT_EQ(sorts.size(), 3u);
    EXPECT_EQ(rawValue(sorts[2]), QStringLiteral("kind"));
    const auto categories = allCases<WidgetCategory>();
    ASSERT_EQ(categories.size(), 5u);
    EXPECT_EQ(rawValue(categories[1]), QStringLiteral("timeWeather"));
    EXPECT_EQ(rawValue(categories[4]), QStringLiteral("system"));
}

namespace {

struct SizeCase {
    const char* name;
    // prepare changes a default-built DockSettings before the width and height are read.
    std::function<void(DockSettings&)> prepare;
    WidgetKind kind;
    double width;
    double height;
};

// Builds count distinct zone names. Only their number affects the width.
QStringList zones(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("Etc/GMT+%1").arg(i);
    return list;
}

} // namespace

// A world clock is 0.95 wide per zone, with zero or one zone giving 1.0 and at most six zones
// counted, so nine zones give 6 × 0.95 = 5.7. Defaults give 3.8, that is four zones. A table entry
// keyed by raw value beats the now-playing settings. It applies only to resizable kinds, and the
// key is case-sensitive, so "Network" is not read.
TEST(WidgetCatalogue, TileSizeOfEachKindFollowsTablesAndDefaults) {
    const SizeCase cases[] = {
        {"defaults: now playing", [](DockSettings&) {}, WidgetKind::nowPlaying, 4.2, 1.0},
        {"defaults: next event", [](DockSettings&) {}, WidgetKind::nextEvent, 3.4, 1.0},
        {"defaults: bluetooth", [](DockSettings&) {}, WidgetKind::bluetooth, 2.2, 1.0},
        {"defaults: network", [](DockSettings&) {}, WidgetKind::network, 1.6, 1.0},
        {"defaults: quick toggles", [](DockSettings&) {}, WidgetKind::quickToggles, 1.8, 1.0},
        {"defaults: four world clocks", [](DockSettings&) {}, WidgetKind::worldClock, 4 * 0.95, 1.0},
        {"no zones", [](DockSettings& s) { s.worldClockZones.clear(); }, WidgetKind::worldClock, 1.0, 1.0},
        {"one zone", [](DockSettings& s) { s.worldClockZones = zones(1); }, WidgetKind::worldClock, 1.0, 1.0},
        {"two zones", [](DockSettings& s) { s.worldClockZones = zones(2); }, WidgetKind::worldClock, 2 * 0.95,
         1.0},
        {"nine zones count six", [](DockSettings& s) { s.worldClockZones = zones(9); },
         WidgetKind::worldClock, 6 * 0.95, 1.0},
        {"now playing follows its own settings",
         [](DockSettings& s) {
             s.nowPlayingWidth = 3;
             s.nowPlayingHeight = 2;
         },
         WidgetKind::nowPlaying, 3, 2},
        {"table beats the now-playing settings",
         [](DockSettings& s) {
             s.nowPlayingWidth = 3;
             s.widgetWidths[QStringLiteral("nowPlaying")] = 5;
             s.widgetHeights[QStringLiteral("nowPlaying")] = 1.5;
         },
         WidgetKind::nowPlaying, 5, 1.5},
        {"table entry of a resizable kind",
         [](DockSettings& s) {
             s.widgetWidths[QStringLiteral("network")] = 2.5;
             s.widgetHeights[QStringLiteral("network")] = 2;
         },
         WidgetKind::network, 2.5, 2},
        {"table entry of a fixed kind is ignored",
         [](DockSettings& s) {
             s.widgetWidths[QStringLiteral("clock")] = 3;
             s.widgetHeights[QStringLiteral("clock")] = 3;
         },
         WidgetKind::clock, 1.0, 1.0},
        {"entries under other keys are not read",
         [](DockSettings& s) { s.widgetWidths[QStringLiteral("Network")] = 9; }, WidgetKind::network, 1.6,
         1.0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DockSettings settings;
        c.prepare(settings);
        // EXPECT_DOUBLE_EQ allows a few ulps, since products such as 2 × 0.95 are computed in
        // double.
        EXPECT_DOUBLE_EQ(settings.widgetWidth(c.kind), c.width);
        EXPECT_DOUBLE_EQ(settings.widgetHeight(c.kind), c.height);
    }
}

// Under default settings every kind that is not resizable gets a 1×1 tile, which covers the kinds
// the size table above does not list.
TEST(WidgetCatalogue, FixedKindsAreOneByOne) {
    DockSettings settings;
    for (const WidgetKind kind : allCases<WidgetKind>()) {
        if (isResizable(kind))
            continue;
        SCOPED_TRACE(rawValue(kind).toStdString());
        EXPECT_EQ(settings.widgetWidth(kind), 1.0);
        EXPECT_EQ(settings.widgetHeight(kind), 1.0);
    }
}
