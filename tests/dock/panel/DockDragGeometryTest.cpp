#include "dock/panel/DockDragGeometry.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

DockEntry app(const QString& name)
{
    DockEntry entry =
        DockEntry::fromItem(DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/") + name)));
    return entry;
}

DockSettings settings48()
{
    DockSettings settings;
    settings.iconSize = 48;
    settings.spacing = 6;
    settings.padding = 8;
    settings.bottomOffset = 8;
    return settings;
}

} // namespace

// Four pinned tiles of 48 with spacing 6 and padding 8 in a view 400 long. The whole row is
// 3 × 48 + 2 × 6 + 16 (the others) + 48 + 6 = 226 long and starts at 87; the others are
// measured from there without the dragged tile, so their centres lie at 87 + 32, 87 + 86 and
// 87 + 140.
TEST(DockDragGeometryTest, DropIndexCountsTheOtherCentresAtOrBeforeThePointer)
{
    const DockSettings settings = settings48();
    const QList<DockEntry> row{app("a"), app("b"), app("c"), app("d")};
    struct Case {
        const char* name;
        double pointer;
        int expected;
    };
    const Case cases[] = {
        {"far before the row", 0, 0},
        {"just before the first centre", 118.99, 0},
        {"exactly on the first centre counts as past it", 119, 1},
        {"between the first and second centres", 150, 1},
        {"exactly on the second centre", 173, 2},
        {"on the third centre", 227, 3},
        {"past the row", 399, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockDragGeometry::dropIndex(row, row[0], settings, false, c.pointer, 400), c.expected)
            << c.name;
    }
    // The dragged tile's own place does not matter, only the others'.
    EXPECT_EQ(DockDragGeometry::dropIndex(row, row[2], settings, false, 119, 400), 1);
    EXPECT_EQ(DockDragGeometry::dropIndex(row, row[2], settings, false, 118, 400), 0);
}

TEST(DockDragGeometryTest, DropIndexWithoutOtherTilesIsZero)
{
    const DockSettings settings = settings48();
    const QList<DockEntry> alone{app("a")};
    EXPECT_EQ(DockDragGeometry::dropIndex(alone, alone[0], settings, false, 300, 400), 0);
    // Every tile with the dragged id is left out, however many there are.
    EXPECT_EQ(DockDragGeometry::dropIndex({alone[0], alone[0]}, alone[0], settings, true, 300, 400), 0);
}

TEST(DockDragGeometryTest, DropIndexMeasuresWideTilesAlongTheDock)
{
    DockSettings settings = settings48();
    // A network widget is wider than one icon on a bottom dock and one icon square on a side.
    const DockEntry wide = DockEntry::fromItem(DockItem::make(DockItem::Kind::widget(WidgetKind::network)));
    const DockEntry dragged = app("a");
    const QList<DockEntry> row{dragged, wide, app("b")};
    const double wideLength = 48 * settings.widgetWidth(WidgetKind::network);
    ASSERT_GT(wideLength, 48);
    // Bottom: others = wide + 48 + 6 + 16, row = that + 48 + 6; the wide tile's centre lies
    // half its length past the padding.
    const double rowLength = wideLength + 48 + 6 + 16 + 48 + 6;
    const double start = (600 - rowLength) / 2;
    EXPECT_EQ(DockDragGeometry::dropIndex(row, dragged, settings, false, start + 8 + wideLength / 2, 600), 1);
    EXPECT_EQ(DockDragGeometry::dropIndex(row, dragged, settings, false, start + 8 + wideLength / 2 - 1, 600),
              0);
    // Vertical: every tile is 48 long.
    const double vstart = (600 - (48 * 2 + 6 + 16 + 48 + 6)) / 2;
    EXPECT_EQ(DockDragGeometry::dropIndex(row, dragged, settings, true, vstart + 8 + 24, 600), 1);
    EXPECT_EQ(DockDragGeometry::dropIndex(row, dragged, settings, true, vstart + 8 + 23.5, 600), 0);
}

TEST(DockDragGeometryTest, RemovalDistanceCountsTheThickestTileDraggedOneIncluded)
{
    DockSettings settings = settings48();
    const QList<DockEntry> row{app("a"), app("b")};
    EXPECT_DOUBLE_EQ(DockDragGeometry::removalDistance(row, settings, false), 115.2);
    // A taller dragged tile makes the distance larger.
    DockEntry tall = app("c");
    tall.heightScale = 2;
    EXPECT_DOUBLE_EQ(DockDragGeometry::removalDistance({row[0], tall}, settings, false), 43.2 + 8 + 16 + 96);
    // On a side dock the thickness is across: the width.
    EXPECT_DOUBLE_EQ(DockDragGeometry::removalDistance({row[0], tall}, settings, true), 115.2);
}
