/*
 * Checks how the dock lays out its row: the cosine magnification falloff and its damping for wide
 * tiles, the pointer band along the screen edge, where tiles and the plate are placed at rest and
 * when magnified, collapsed tiles during a drag, side docks, an empty row and drag reordering. The
 * `BottomDock` fixture sizes its view with `DockGeometry::windowSize`, as the panel is sized, so
 * each test first calls `lay`, then `magnify` with a pointer position and optional drag, and reads
 * `scales`, `hoveredIndex`, or the frames and plate that `place` fills in.
 */
#include "dock/view/DockLayout.h"
#include "dock/view/CollapseModifier.h"
#include "model/DockGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orvik;

namespace {

// Each entry gets a fresh random `itemID`, so two tiles built here never share an item even if
// they share an id.
DockEntry tile(const QString& id, DockEntry::Content content) {
    DockEntry e;
    e.id = id;
    e.itemID = QUuid::createUuid();
    e.content = std::move(content);
    return e;
}

DockEntry app(int n) {
    return tile(QStringLiteral("app%1").arg(n),
                DockEntry::Content::app(QStringLiteral("/apps/%1.desktop").arg(n), true));
}

// Ids run `app0`, `app1`, …, so the tests can name a tile by its index.
QList<DockEntry> apps(int count) {
    QList<DockEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(app(i));
    return list;
}

// Reference curve the layout is checked against: the range is 2.5 icons (130 at size 52), and the
// scale falls along half a cosine from `magnificationScale` at d = 0 to 1 at d = r. For d = 58:
// cos(58/130·π) ≈ 0.168, giving 0.6·1.168/2 + 1 ≈ 1.35. It does not clamp, so it is used only for
// d ≤ r.
double cosineScale(double d, const DockSettings& s) {
    const double r = 2.5 * s.iconSize;
    return (s.magnificationScale - 1) * (std::cos(d / r * std::numbers::pi) + 1) / 2 + 1;
}

// A bottom dock laid out in a view of the panel's own size, as the real dock is.
class BottomDock : public ::testing::Test {
protected:
    // `false` sizes a horizontal dock. The optional collapsed id goes to `setContent`, so this
    // must run before any `magnify` or `place`.
    void lay(const QList<DockEntry>& entries, const QString& collapsed = {}) {
        m_entries = entries;
        m_view = DockGeometry::windowSize(entries, m_settings, false);
        m_layout.setContent(entries, m_settings, DockPosition::bottom, collapsed);
    }
    // View x of a point `local` along the unmagnified plate.
    double viewX(double local) const { return local + (m_view.width() - m_layout.totalLength()) / 2; }
    // 30 points up from the bottom lies well inside the pointer band, which is 107.2 deep at icon
    // size 52.
    QPointF nearEdge(double local) const { return {viewX(local), m_view.height() - 30}; }

    DockSettings m_settings; // iconSize 52, spacing 6, padding 8, bottomOffset 6, scale 1.6
    QList<DockEntry> m_entries;
    QSizeF m_view;
    DockLayout m_layout;
};

} // namespace

TEST(DockLayoutScale, CosineFalloffAndWideTileDamping) {
    DockSettings s;
    s.iconSize = 48;
    s.magnificationScale = 2;
    // With icon size 48 the range is 120. A tile 144 wide (three icons) gets 1 + (2 − 1)·0.35 over
    // its inner part. On its outer half icon, the distance 60 from its centre becomes 60 − (72 −
    // 24) = 12 before the cosine, and the result is damped. Damping starts just above 1.05 icon
    // widths.
    const struct {
        const char* name;
        double distance;
        double extent;
        double expected;
    } cases[] = {
        {"under the pointer", 0, 48, 2},
        {"just inside the icon", 23.9, 48, (2 - 1) * (std::cos(23.9 / 120 * std::numbers::pi) + 1) / 2 + 1},
        {"one icon plus spacing away", 54, 48, (std::cos(54.0 / 120 * std::numbers::pi) + 1) / 2 + 1},
        {"at the range", 120, 48, 1},
        {"beyond the range", 300, 48, 1},
        {"wide tile, pointer inside its inner part", 40, 144, 1 + (2 - 1) * 0.35},
        {"wide tile, pointer on its outer half icon", 60, 144,
         ((std::cos(12.0 / 120 * std::numbers::pi) + 1) / 2) * 0.35 + 1},
        {"just wider than the damping limit", 0, 48 * 1.06, 1 + 0.35},
        {"not yet damped", 0, 48 * 1.05, 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DockLayout::magnifiedScale(c.distance, c.extent, s), c.expected, 1e-9) << c.name;

    // With magnification off, every distance and width scales to 1.
    s.magnification = false;
    EXPECT_DOUBLE_EQ(DockLayout::magnifiedScale(0, 48, s), 1);
    EXPECT_DOUBLE_EQ(DockLayout::magnifiedScale(0, 144, s), 1);
}

TEST_F(BottomDock, PointerOverACentreMagnifiesItFullyAndItsNeighboursLess) {
    lay(apps(7));
    // Tile 0's centre: padding + half an icon.
    m_layout.magnify(nearEdge(8 + 26), std::nullopt, m_view);
    const auto& scales = m_layout.scales();
    EXPECT_DOUBLE_EQ(scales[0], 1.6);
    // Neighbouring centres are 52 + 6 = 58 apart, so tiles 1 and 2 are 58 and 116 from the
    // pointer.
    EXPECT_NEAR(scales[1], cosineScale(58, m_settings), 1e-9);
    EXPECT_NEAR(scales[2], cosineScale(116, m_settings), 1e-9);
    EXPECT_LT(scales[2], scales[1]);
    EXPECT_DOUBLE_EQ(scales[3], 1); // 174 pt away: beyond 2.5 icons
    EXPECT_DOUBLE_EQ(scales[6], 1);
    EXPECT_EQ(m_layout.hoveredIndex(), 0);
}

TEST_F(BottomDock, WideWidgetGetsDampedFullScaleAcrossItsInnerPart) {
    lay({app(0), tile(QStringLiteral("event"), DockEntry::Content::widget(WidgetKind::nextEvent)), app(2)});
    const double width = 52 * 3.4;
    const double start = 8 + 52 + 6;
    // The wide tile starts at 8 + 52 + 6 = 66 and is 176.8 wide. Offsets of 26.5 from either end,
    // and its middle, fall in the inner part. Offset 10 lies on the outer half icon, so it scales
    // less.
    for (double offset : {26.5, width / 2, width - 26.5}) {
        m_layout.magnify(nearEdge(start + offset), std::nullopt, m_view);
        EXPECT_NEAR(m_layout.scales()[1], 1 + 0.6 * 0.35, 1e-9) << offset;
        EXPECT_EQ(m_layout.hoveredIndex(), 1);
    }
    m_layout.magnify(nearEdge(start + 10), std::nullopt, m_view);
    EXPECT_LT(m_layout.scales()[1], 1 + 0.6 * 0.35);
}

TEST_F(BottomDock, MagnificationOffStillNamesTheHoveredTile) {
    m_settings.magnification = false;
    lay(apps(4));
    m_layout.magnify(nearEdge(8 + 58 + 26), std::nullopt, m_view);
    for (double scale : m_layout.scales())
        EXPECT_DOUBLE_EQ(scale, 1);
    EXPECT_EQ(m_layout.hoveredIndex(), 1);
}

TEST_F(BottomDock, PointerInTheMiddleOfAGapHoversTheLaterTile) {
    lay(apps(3));
    // The gap between tiles 0 and 1 runs from 60 to 66. Its middle, 63, already counts for tile 1.
    m_layout.magnify(nearEdge(8 + 52 + 3), std::nullopt, m_view);
    EXPECT_EQ(m_layout.hoveredIndex(), 1);
    // Just before the middle only the first tile qualifies.
    m_layout.magnify(nearEdge(8 + 52 + 2.5), std::nullopt, m_view);
    EXPECT_EQ(m_layout.hoveredIndex(), 0);
}

TEST_F(BottomDock, PointerBandAlongTheEdge) {
    lay(apps(3));
    const double depth = DockLayout::pointerBandDepth(m_settings, 52);
    // 0.6·52 + 6 + 52 + 16 + 2 = 107.2. A point exactly at that depth still counts, and half a
    // point higher does not.
    EXPECT_DOUBLE_EQ(depth, 0.6 * 52 + 6 + 52 + 16 + 2);
    const double x = viewX(8 + 26);
    m_layout.magnify(QPointF(x, m_view.height() - depth), std::nullopt, m_view);
    EXPECT_TRUE(m_layout.isPointerActive());
    EXPECT_DOUBLE_EQ(m_layout.scales()[0], 1.6);

    // High in the transparent headroom: nothing magnifies and nothing is hovered.
    m_layout.magnify(QPointF(x, m_view.height() - depth - 0.5), std::nullopt, m_view);
    EXPECT_FALSE(m_layout.isPointerActive());
    EXPECT_EQ(m_layout.hoveredIndex(), -1);
    for (double scale : m_layout.scales())
        EXPECT_DOUBLE_EQ(scale, 1);

    // During a drag inside the dock the band does not count.
    DockDrag drag;
    drag.id = QStringLiteral("app2");
    // At y = 0, far outside the band, a drag inside the dock still keeps the pointer active.
    m_layout.magnify(QPointF(x, 0), drag, m_view);
    EXPECT_TRUE(m_layout.isPointerActive());
    EXPECT_DOUBLE_EQ(m_layout.scales()[0], 1.6);
    // Once the drag is outside the dock, even a point 20 from the edge is not active.
    drag.isOutside = true;
    m_layout.magnify(QPointF(x, m_view.height() - 20), drag, m_view);
    EXPECT_FALSE(m_layout.isPointerActive());
}

TEST_F(BottomDock, RestingRowAndPlate) {
    lay(apps(5));
    std::vector<DockLayoutTile> tiles;
    // `place` fills `tiles` and returns the plate. The plate is 52 + 2·8 = 68 thick and sits 6
    // above the bottom edge, so icon bases lie at height − 6 − 8.
    const QRectF plate = m_layout.place(m_layout.scales(), m_view, tiles);
    // 5 icons of 52, 4 gaps of 6, 2 paddings of 8.
    ASSERT_DOUBLE_EQ(m_layout.totalLength(), 300);
    const double rowStart = (m_view.width() - 300) / 2;
    EXPECT_EQ(plate, QRectF(rowStart, m_view.height() - 6 - 68, 300, 68));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tiles[i].frame, QRectF(rowStart + 8 + 58 * i, m_view.height() - 14 - 52, 52, 52)) << i;
}

TEST_F(BottomDock, MagnifiedRowStretchesThePlateButNotItsThickness) {
    lay(apps(5));
    // 8 + 2·58 + 26 = 150 is the centre of tile 2.
    m_layout.magnify(nearEdge(8 + 2 * 58 + 26), std::nullopt, m_view);
    std::vector<DockLayoutTile> tiles;
    const QRectF plate = m_layout.place(m_layout.scales(), m_view, tiles);
    double sum = 0;
    for (double scale : m_layout.scales())
        sum += 52 * scale;
    // The plate's length is the sum of the scaled icons plus 4 gaps of 6 and 2 paddings of 8, and
    // it stays centred.
    EXPECT_NEAR(plate.width(), sum + 4 * 6 + 16, 1e-9);
    EXPECT_DOUBLE_EQ(plate.height(), 68);
    EXPECT_NEAR(plate.center().x(), m_view.width() / 2, 1e-9);
    // Magnified tiles rise out of the plate from the same base line.
    EXPECT_DOUBLE_EQ(tiles[2].frame.height(), 52 * 1.6);
    EXPECT_DOUBLE_EQ(tiles[2].frame.bottom(), m_view.height() - 14);
    EXPECT_LT(tiles[2].frame.top(), plate.top());
    // Tiles stay side by side with the spacing between them.
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(tiles[i].frame.left(), tiles[i - 1].frame.right() + 6, 1e-9);
}

TEST_F(BottomDock, SpacersAndSeparatorsGrowAlongTheDockOnly) {
    lay({tile(QStringLiteral("sep"), DockEntry::Content::separator()),
         tile(QStringLiteral("gap"), DockEntry::Content::spacer(30))});
    std::vector<DockLayoutTile> tiles;
    // The scales are given directly. A separator at 1.5 comes out 21 wide (14 at rest), and a
    // spacer of 30 at 2.0 comes out 60. Across the dock, both stay one icon (52) thick.
    m_layout.place({1.5, 2.0}, m_view, tiles);
    EXPECT_DOUBLE_EQ(tiles[0].frame.width(), 21);
    EXPECT_DOUBLE_EQ(tiles[0].frame.height(), 52);
    EXPECT_DOUBLE_EQ(tiles[1].frame.width(), 60);
    EXPECT_DOUBLE_EQ(tiles[1].frame.height(), 52);
}

TEST_F(BottomDock, CollapsedTileTakesNoRoomAndRemainingTilesCloseTheGap) {
    // Collapsing `app1` leaves 3·52 + 2·6 + 16 = 184.
    lay(apps(4), QStringLiteral("app1"));
    EXPECT_DOUBLE_EQ(m_layout.totalLength(), 3 * 52 + 2 * 6 + 16);
    std::vector<DockLayoutTile> tiles;
    m_layout.place(m_layout.scales(), m_view, tiles);
    ASSERT_EQ(tiles.size(), 4u); // the dragged tile keeps its row
    EXPECT_TRUE(tiles[1].collapsed);
    EXPECT_DOUBLE_EQ(tiles[1].frame.width(), 0);
    EXPECT_DOUBLE_EQ(tiles[2].frame.left(), tiles[0].frame.right() + 6);

    // Centres for magnification skip the collapsed tile too: tile 2 is now second.
    DockDrag drag;
    drag.id = QStringLiteral("app1");
    // The second slot's centre (8 + 58 + 26) now belongs to tile 2, because the collapsed tile 1
    // has no length.
    m_layout.magnify(nearEdge(8 + 58 + 26), drag, m_view);
    EXPECT_DOUBLE_EQ(m_layout.scales()[2], 1.6);
    EXPECT_DOUBLE_EQ(m_layout.scales()[1], 1);
    EXPECT_EQ(m_layout.hoveredIndex(), 2);
}

TEST(DockLayoutEdges, SideDocksStandOnTheirEdge) {
    DockSettings s;
    const QList<DockEntry> entries = apps(3);
    const QSizeF view = DockGeometry::windowSize(entries, s, true);
    // A side dock centres its row along the view's height rather than its width.
    const double rowStart = (view.height() - (3 * 52 + 2 * 6 + 16)) / 2;
    std::vector<DockLayoutTile> tiles;

    DockLayout left;
    left.setContent(entries, s, DockPosition::left);
    QRectF plate = left.place(left.scales(), view, tiles);
    // A left plate sits 6 from the left edge. Its tiles start at 6 + 8 = 14.
    EXPECT_EQ(plate, QRectF(6, rowStart, 68, 3 * 52 + 2 * 6 + 16));
    EXPECT_EQ(tiles[1].frame, QRectF(14, rowStart + 8 + 58, 52, 52));

    DockLayout right;
    right.setContent(entries, s, DockPosition::right);
    plate = right.place(right.scales(), view, tiles);
    EXPECT_EQ(plate, QRectF(view.width() - 6 - 68, rowStart, 68, plate.height()));
    EXPECT_EQ(tiles[0].frame, QRectF(view.width() - 14 - 52, rowStart + 8, 52, 52));

    // A right dock measures the pointer band from its right edge and magnifies along y.
    right.magnify(QPointF(view.width() - 20, rowStart + 8 + 58 + 26), std::nullopt, view);
    EXPECT_EQ(right.hoveredIndex(), 1);
    EXPECT_DOUBLE_EQ(right.scales()[1], 1.6);
    right.magnify(QPointF(20, rowStart + 8 + 58 + 26), std::nullopt, view);
    EXPECT_EQ(right.hoveredIndex(), -1);
}

TEST(DockLayoutEdges, EmptyRowHasAPlateOfPaddingsOnly) {
    DockSettings s;
    DockLayout layout;
    layout.setContent({}, s, DockPosition::bottom);
    // The empty row still counts one icon of length (68), yet `place` gives a plate of only the
    // two paddings, 16 wide, centred at (200 − 16)/2 = 92.
    EXPECT_DOUBLE_EQ(layout.totalLength(), 52 + 16);
    std::vector<DockLayoutTile> tiles;
    const QRectF plate = layout.place({}, QSizeF(200, 150), tiles);
    EXPECT_TRUE(tiles.empty());
    EXPECT_EQ(plate, QRectF(92, 150 - 6 - 68, 16, 68));
    layout.magnify(QPointF(100, 140), std::nullopt, QSizeF(200, 150));
    EXPECT_EQ(layout.hoveredIndex(), -1);
}

TEST(DockLayoutReorder, DraggedTileMovesToItsClampedTarget) {
    const QList<DockEntry> row = apps(4);
    auto ids = [](const QList<DockEntry>& list) {
        QStringList out;
        for (const DockEntry& e : list)
            out.append(e.id);
        return out.join(QLatin1Char(' '));
    };
    DockDrag drag;
    drag.id = QStringLiteral("app0");
    drag.targetIndex = 2;
    // The target index counts positions in the row without the dragged tile: removing `app0`
    // leaves `app1 app2 app3`, and inserting at 2 puts it after `app2`. An index of 99 clamps to
    // the end and −3 clamps to the front.
    EXPECT_EQ(ids(DockLayout::reorderedEntries(row, drag)), QStringLiteral("app1 app2 app0 app3"));
    drag.targetIndex = 99;
    EXPECT_EQ(ids(DockLayout::reorderedEntries(row, drag)), QStringLiteral("app1 app2 app3 app0"));
    drag.targetIndex = -3;
    EXPECT_EQ(ids(DockLayout::reorderedEntries(row, drag)), QStringLiteral("app0 app1 app2 app3"));
    // An unknown id, or no drag at all, leaves the order unchanged.
    drag.id = QStringLiteral("gone");
    EXPECT_EQ(ids(DockLayout::reorderedEntries(row, drag)), QStringLiteral("app0 app1 app2 app3"));
    EXPECT_EQ(ids(DockLayout::reorderedEntries(row, std::nullopt)), QStringLiteral("app0 app1 app2 app3"));
}

TEST(CollapseModifier, TakesNoLengthAndCancelsTheSpacingBefore) {
    // A collapsed tile has no main length. Its leading padding of −6 cancels the spacing before
    // it, so its neighbours end up exactly one spacing apart.
    const CollapseModifier collapsed{true, 6};
    EXPECT_EQ(collapsed.mainLength(52), 0);
    EXPECT_EQ(collapsed.leadingPadding(), -6);
    const CollapseModifier shown{false, 6};
    EXPECT_EQ(shown.mainLength(52), 52);
    EXPECT_EQ(shown.leadingPadding(), 0);
}
