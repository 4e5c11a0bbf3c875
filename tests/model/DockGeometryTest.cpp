/*
 * Checks DockGeometry's size arithmetic: one tile's size by kind and edge, the row's length,
 * thickness and tile centres, the window size, and how a row too long for its edge shrinks. Every
 * case starts from settings48, so the expected numbers can be worked by hand from a 48 pt icon, 6
 * pt spacing and 8 pt padding. On a side dock (vertical) a tile's height lies along the dock, and
 * its width becomes the thickness.
 */
#include "model/DockGeometry.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

DockEntry entry(DockEntry::Content content, double widthScale = 1, double heightScale = 1) {
    // Numbers each tile so that no two tiles made here share an id. itemID is a fresh uuid each
    // time.
    static int counter = 0;
    DockEntry e;
    e.id = QStringLiteral("tile-%1").arg(++counter);
    e.itemID = QUuid::createUuid();
    e.content = std::move(content);
    e.widthScale = widthScale;
    e.heightScale = heightScale;
    return e;
}

DockEntry app(double ws = 1, double hs = 1) {
    return entry(DockEntry::Content::app(QStringLiteral("/usr/share/applications/a.desktop"), true), ws, hs);
}
DockEntry widget(WidgetKind kind, double ws = 1, double hs = 1) {
    return entry(DockEntry::Content::widget(kind), ws, hs);
}

// Sets icon 48, spacing 6, padding 8 and bottom offset 6. Magnification and its scale keep their
// defaults, which the window-size numbers below take as on and 1.6.
DockSettings settings48() {
    DockSettings s;
    s.iconSize = 48;
    s.spacing = 6;
    s.padding = 8;
    s.bottomOffset = 6;
    return s;
}

struct SizeCase {
    const char* name;
    DockEntry tile;
    bool vertical;
    QSizeF expected;
};

} // namespace

TEST(DockGeometry, EntrySizeByKindAndEdge) {
    DockSettings s = settings48();
    s.worldClockZones = {QStringLiteral("A"), QStringLiteral("B")};
    s.widgetWidths.insert(QStringLiteral("clock"), 3.0);   // not resizable: ignored
    s.widgetWidths.insert(QStringLiteral("network"), 2.5); // replaces 1.6
    s.widgetHeights.insert(QStringLiteral("nowPlaying"), 1.5);

    // Tiles follow their item scales, except spacers and separators: these keep fixed lengths (40
    // and 14 here) and the icon size across. Widgets take a per-kind width in icons, replaced by a
    // stored width only where the kind allows it, so network is 2.5 × 48 = 120 while the clock
    // stays 48. On a side dock a widget's default width gives way to a square, but item scales
    // still apply.
    const SizeCase cases[] = {
        {"app", app(), false, {48, 48}},
        {"app scaled", app(1.5, 0.5), false, {72, 24}},
        {"folder scaled on a side dock",
         entry(DockEntry::Content::folder("/tmp", StackSort::name), 2, 1),
         true,
         {96, 48}},
        {"trash", entry(DockEntry::Content::trash()), true, {48, 48}},
        {"spacer bottom ignores scales", entry(DockEntry::Content::spacer(40), 2, 3), false, {40, 48}},
        {"spacer left", entry(DockEntry::Content::spacer(40), 2, 3), true, {48, 40}},
        {"separator bottom", entry(DockEntry::Content::separator(), 2, 2), false, {14, 48}},
        {"separator side", entry(DockEntry::Content::separator(), 2, 2), true, {48, 14}},
        {"clock ignores stored width", widget(WidgetKind::clock), false, {48, 48}},
        {"network stored width", widget(WidgetKind::network), false, {120, 48}},
        {"world clock two zones", widget(WidgetKind::worldClock), false, {48 * 1.9, 48}},
        {"now playing default width, stored height", widget(WidgetKind::nowPlaying), false, {48 * 4.2, 72}},
        {"next event times item scale", widget(WidgetKind::nextEvent, 0.5, 2), false, {48 * 3.4 * 0.5, 96}},
        {"wide widget on a side dock is square", widget(WidgetKind::nextEvent), true, {48, 48}},
        {"side dock widget keeps item scales", widget(WidgetKind::network, 1.5, 2), true, {72, 96}},
    };
    for (const SizeCase& c : cases) {
        const QSizeF size = DockGeometry::entrySize(c.tile, s, c.vertical);
        EXPECT_DOUBLE_EQ(size.width(), c.expected.width()) << c.name;
        EXPECT_DOUBLE_EQ(size.height(), c.expected.height()) << c.name;
    }
}

TEST(DockGeometry, WorldClockWidthFollowsZonesCappedAtSix) {
    DockSettings s = settings48();
    const struct {
        int zones;
        double icons;
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 1.9}, {4, 3.8}, {8, 5.7}};
    for (const auto& c : cases) {
        s.worldClockZones.clear();
        for (int i = 0; i < c.zones; ++i)
            s.worldClockZones.append(QStringLiteral("Zone/%1").arg(i));
        EXPECT_NEAR(DockGeometry::entrySize(widget(WidgetKind::worldClock), s, false).width(), 48 * c.icons,
                    1e-9)
            << c.zones << " zones";
    }
}

TEST(DockGeometry, EmptyDock) {
    const DockSettings s = settings48();
    for (bool vertical : {false, true}) {
        // An empty row is still one icon long plus padding at both ends, 48 + 2 × 8, and one icon
        // thick.
        EXPECT_DOUBLE_EQ(DockGeometry::totalLength({}, s, vertical), 48 + 16);
        EXPECT_DOUBLE_EQ(DockGeometry::maxThickness({}, s, vertical), 48);
        EXPECT_TRUE(DockGeometry::centers({}, s, vertical).isEmpty());
    }
    // Magnification 1.6: main = 64 + 0.6 * 48 * 2.5 + 60, cross = 6 + 1.6 * 48 + 16.
    const QSizeF bottom = DockGeometry::windowSize({}, s, false);
    EXPECT_DOUBLE_EQ(bottom.width(), 64 + 72 + 60);
    EXPECT_DOUBLE_EQ(bottom.height(), 6 + 76.8 + 16 + 64);
    // The side window's height repeats the bottom window's width; its width adds 190 where the
    // bottom window's height adds 64.
    const QSizeF side = DockGeometry::windowSize({}, s, true);
    EXPECT_DOUBLE_EQ(side.width(), 6 + 76.8 + 16 + 190);
    EXPECT_DOUBLE_EQ(side.height(), 64 + 72 + 60);
}

TEST(DockGeometry, RowLengthThicknessAndCentres) {
    const DockSettings s = settings48();
    const QList<DockEntry> row = {app(), entry(DockEntry::Content::separator()), widget(WidgetKind::network),
                                  entry(DockEntry::Content::spacer(30)), app(1, 1.5)};
    // Bottom: extents 48, 14, 76.8, 30, 48.
    EXPECT_DOUBLE_EQ(DockGeometry::totalLength(row, s, false), 48 + 14 + 76.8 + 30 + 48 + 4 * 6 + 16);
    // Thickness is the largest extent across the dock: the last app's 1.5 height scale gives 72.
    EXPECT_DOUBLE_EQ(DockGeometry::maxThickness(row, s, false), 72);
    const QList<double> centres = DockGeometry::centers(row, s, false);
    ASSERT_EQ(centres.size(), 5);
    // Each centre is the padding, plus the extents and one spacing for every tile before it, plus
    // half its own extent. The separator's centre, for example, is 8 + 48 + 6 + 14 / 2.
    EXPECT_DOUBLE_EQ(centres[0], 8 + 24);
    EXPECT_DOUBLE_EQ(centres[1], 8 + 48 + 6 + 7);
    EXPECT_DOUBLE_EQ(centres[2], 8 + 48 + 6 + 14 + 6 + 38.4);
    // The last centre mirrors the first one, measured from the far end.
    EXPECT_DOUBLE_EQ(centres[4], DockGeometry::totalLength(row, s, false) - 8 - 24);

    // Side: the widget is one icon square and the tall app's height lies along the dock.
    EXPECT_DOUBLE_EQ(DockGeometry::totalLength(row, s, true), 48 + 14 + 48 + 30 + 72 + 4 * 6 + 16);
    EXPECT_DOUBLE_EQ(DockGeometry::maxThickness(row, s, true), 48);
}

TEST(DockGeometry, SingleEntryCentreIsPaddingPlusHalf) {
    const DockSettings s = settings48();
    // The next-event widget is 3.4 icons wide, so its centre is 8 + 81.6.
    EXPECT_DOUBLE_EQ(DockGeometry::centers({widget(WidgetKind::nextEvent)}, s, false).front(),
                     8 + 48 * 3.4 / 2);
}

TEST(DockGeometry, WindowSizeFormula) {
    DockSettings s = settings48();
    const QList<DockEntry> row = {app(), app(), app(1.2, 1.25)};
    const double length = DockGeometry::totalLength(row, s, false);
    // The 60 is the third app's 1.25 × 48.
    const double thick = DockGeometry::maxThickness(row, s, false); // 60

    s.magnification = false;
    QSizeF size = DockGeometry::windowSize(row, s, false);
    // Without magnification the window adds a fixed 60 to the row's length.
    EXPECT_DOUBLE_EQ(size.width(), length + 60);
    EXPECT_DOUBLE_EQ(size.height(), 6 + thick + 16 + 64);

    s.magnification = true;
    s.magnificationScale = 2;
    size = DockGeometry::windowSize(row, s, false);
    // Scale 2 adds (2 − 1) × 48 × 2.5 = 120 on top of the 60, giving 180, and the thickness counts
    // twice.
    EXPECT_DOUBLE_EQ(size.width(), length + 180);
    EXPECT_DOUBLE_EQ(size.height(), 6 + 2 * thick + 16 + 64);

    s.position = DockPosition::left;
    // On a side dock the roles swap: the length allowance goes to the height, and the doubled
    // thickness plus 190 to the width.
    size = DockGeometry::windowSize(row, s, true);
    EXPECT_DOUBLE_EQ(size.width(), 6 + 2 * DockGeometry::maxThickness(row, s, true) + 16 + 190);
    EXPECT_DOUBLE_EQ(size.height(), DockGeometry::totalLength(row, s, true) + 180);
}

// A row longer than its edge is drawn with smaller tiles, just small enough for the panel to
// fit, but never below 16 pt; the spacing shrinks with it, paddings, spacers and separators
// keep their lengths.
TEST(DockGeometry, ARowLongerThanItsEdgeShrinksToFit) {
    const DockSettings s = settings48();
    const auto row = [](int apps, bool withFixed) {
        QList<DockEntry> entries;
        for (int i = 0; i < apps; ++i)
            entries << app();
        if (withFixed)
            entries << entry(DockEntry::Content::spacer(40)) << entry(DockEntry::Content::separator())
                    << widget(WidgetKind::network);
        return entries;
    };
    struct Case {
        const char* name;
        QList<DockEntry> entries;
        bool vertical;
        double length;
        std::optional<double> expectedSize; // none: shrunk so the panel is exactly `length` long
    };
    // Ten apps with a spacer, a separator and a network widget make a row of about 699 pt, well
    // under 1920, so nothing shrinks. A length of 0 means no edge is known and leaves the size
    // alone.
    const Case cases[] = {
        {"fits: unchanged", row(10, true), false, 1920, 48},
        {"a long bottom row", row(60, false), false, 1920, std::nullopt},
        {"a long side row with spacers, separators and a wide widget", row(40, true), true, 1050, std::nullopt},
        {"far too long: 16 pt and no less", row(400, false), false, 1920, DockGeometry::minimumFittedIconSize},
        {"no length known", row(60, false), false, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DockSettings fitted = DockGeometry::fittedToLength(c.entries, s, c.vertical, c.length);
        const QSizeF window = DockGeometry::windowSize(c.entries, fitted, c.vertical);
        if (c.expectedSize) {
            EXPECT_DOUBLE_EQ(fitted.iconSize, *c.expectedSize);
        } else {
            EXPECT_LT(fitted.iconSize, 48);
            EXPECT_GT(fitted.iconSize, DockGeometry::minimumFittedIconSize);
            // Shrunk cases are checked against the window, magnification allowance included, not
            // just against the row.
            EXPECT_NEAR(c.vertical ? window.height() : window.width(), c.length, 1e-6);
        }
        // Spacing keeps its ratio to the icon: at 24 pt it would be 6 × 24 / 48 = 3.
        EXPECT_DOUBLE_EQ(fitted.spacing, s.spacing * fitted.iconSize / s.iconSize);
        EXPECT_EQ(fitted.padding, s.padding);
        EXPECT_EQ(fitted.magnificationScale, s.magnificationScale);
    }
}
