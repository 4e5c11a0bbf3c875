/*
 * Checks how dockEntries turns the stored dock items into the tiles drawn, and how movedList
 * reorders a list. Items and expected tiles are written in one compact spelling: itemsFrom builds
 * the items and spell reads the tiles back. running() turns names into the same
 * /apps/<name>.desktop paths that itemsFrom gives pinned apps, so a running name equal to a pinned
 * one matches it by text. The parameterised cases fix where the running block lands, and the other
 * tests check tile ids, scales and the switch that leaves running apps out.
 */
#include "model/DockEntryList.h"
#include "model/ListMove.h"
#include "model/UuidText.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvik;

namespace {

// Items from a compact spelling: "A:<name>" app, "F" folder, "T" trash, "S" separator,
// "W" widget, "P" spacer.
QList<DockItem> itemsFrom(const QStringList& spelling) {
    QList<DockItem> items;
    // Counts folders so each "F" gets its own path (f0, f1, …) and two folder items stay distinct.
    int folder = 0;
    for (const QString& token : spelling) {
        // A token that matches no branch adds nothing.
        if (token.startsWith(QLatin1String("A:")))
            items.append(
                DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/") + token.mid(2) + ".desktop")));
        else if (token == QLatin1String("F"))
            items.append(DockItem::make(
                DockItem::Kind::folder(QStringLiteral("/home/u/f%1").arg(folder++), StackSort::dateAdded)));
        else if (token == QLatin1String("T"))
            items.append(DockItem::make(DockItem::Kind::trash()));
        else if (token == QLatin1String("S"))
            items.append(DockItem::make(DockItem::Kind::separator()));
        else if (token == QLatin1String("W"))
            items.append(DockItem::make(DockItem::Kind::widget(WidgetKind::clock)));
        else if (token == QLatin1String("P"))
            items.append(DockItem::make(DockItem::Kind::spacer(20)));
    }
    return items;
}

// The tiles in the same spelling; running apps as "R:<name>", the automatic separator "auto".
QStringList spell(const QList<DockEntry>& entries) {
    QStringList result;
    // Each tile adds one token. An app's token is its file name with the eight characters of
    // ".desktop" chopped off, so /apps/x.desktop spells as "x", prefixed "A:" when pinned and "R:"
    // when it is only running. Anything not matched earlier counts as a spacer.
    for (const DockEntry& entry : entries) {
        // Tested first because the automatic separator's content is a separator too, and it would
        // otherwise spell as "S".
        if (entry.id == autoSeparatorID)
            result.append(QStringLiteral("auto"));
        else if (const auto* app = entry.content.asApp())
            result.append((app->pinned ? QStringLiteral("A:") : QStringLiteral("R:")) +
                          app->path.section(QLatin1Char('/'), -1).chopped(8));
        else if (entry.content.asFolder())
            result.append(QStringLiteral("F"));
        else if (entry.content.isTrash())
            result.append(QStringLiteral("T"));
        else if (entry.content.isSeparator())
            result.append(QStringLiteral("S"));
        else if (entry.content.asWidget())
            result.append(QStringLiteral("W"));
        else
            result.append(QStringLiteral("P"));
    }
    return result;
}

// Keeps the names' order and any duplicates, so cases can feed repeated or pinned names to
// dockEntries.
QStringList running(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names)
        paths.append(QStringLiteral("/apps/") + name + ".desktop");
    return paths;
}

} // namespace

// One placement case: the dock items and running names go in and the expected tiles come out. name
// becomes the test's suffix.
struct RunningBlockCase {
    const char* name;
    QStringList items;
    QStringList running;
    QStringList expected;
};

class RunningBlockTest : public ::testing::TestWithParam<RunningBlockCase> {};

// Running apps are on in every case. For example, {A:a, W, S, T} with x running gives A:a, W,
// auto, R:x, S, T: the block goes in front of a separator that leads the trailing trash.
TEST_P(RunningBlockTest, GoesInFrontOfTheTrailingFoldersAndTrash) {
    const RunningBlockCase& c = GetParam();
    EXPECT_EQ(spell(dockEntries(itemsFrom(c.items), true, running(c.running))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RunningBlockTest,
    ::testing::Values(
        RunningBlockCase{"SeparatorBeforeFolders",
                         {"A:a", "A:b", "S", "F", "T"},
                         {"x"},
                         {"A:a", "A:b", "auto", "R:x", "S", "F", "T"}},
        RunningBlockCase{"TrailingSeparatorStays", {"A:a", "S"}, {"x"}, {"A:a", "S", "auto", "R:x"}},
        RunningBlockCase{
            "OnlyFoldersAndTrash", {"F", "F", "T"}, {"x", "y"}, {"auto", "R:x", "R:y", "F", "F", "T"}},
        RunningBlockCase{"EmptyDock", {}, {"x"}, {"auto", "R:x"}},
        RunningBlockCase{"NoFolders", {"A:a", "W", "P"}, {"x"}, {"A:a", "W", "P", "auto", "R:x"}},
        RunningBlockCase{
            "SeparatorOnlyBeforeTrash", {"A:a", "W", "S", "T"}, {"x"}, {"A:a", "W", "auto", "R:x", "S", "T"}},
        RunningBlockCase{
            "FolderInTheMiddle", {"A:a", "F", "A:b", "T"}, {"x"}, {"A:a", "F", "A:b", "auto", "R:x", "T"}},
        RunningBlockCase{"LeadingSeparatorBeforeFolders", {"S", "F"}, {"x"}, {"auto", "R:x", "S", "F"}},
        RunningBlockCase{
            "PinnedAppsGetNoRunningTile", {"A:a", "T"}, {"a", "x", "a"}, {"A:a", "auto", "R:x", "T"}},
        RunningBlockCase{"AllRunningArePinned", {"A:a", "T"}, {"a"}, {"A:a", "T"}},
        // A path given twice would give two tiles with one id.
        RunningBlockCase{
            "RepeatedRunningPathGivesOneTile", {"A:a"}, {"x", "y", "x"}, {"A:a", "auto", "R:x", "R:y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With items A:a, P, T and x running, the five tiles are A:a, P, auto, R:x, T. Item tiles take the
// item's uuid text as id and keep its scales; the added tiles have no item id and unit scale.
TEST(DockEntriesTest, TilesOfItemsCarryTheirIdsAndScales) {
    QList<DockItem> items = itemsFrom({"A:a", "P", "T"});
    items[1].widthScale = 2;
    items[1].heightScale = 0.5;
    const QList<DockEntry> entries = dockEntries(items, true, running({"x"}));
    ASSERT_EQ(entries.size(), 5);

    EXPECT_EQ(entries[0].id, uuidText(items[0].id));
    EXPECT_EQ(entries[0].itemID, items[0].id);
    EXPECT_EQ(entries[1].widthScale, 2);
    EXPECT_EQ(entries[1].heightScale, 0.5);
    EXPECT_EQ(entries[0].widthScale, 1);

    const DockEntry& separator = entries[2];
    EXPECT_EQ(separator.id, QStringLiteral("auto-separator"));
    EXPECT_FALSE(separator.itemID);
    EXPECT_TRUE(separator.content.isSeparator());
    const DockEntry& runningApp = entries[3];
    EXPECT_EQ(runningApp.id, QStringLiteral("run:/apps/x.desktop"));
    EXPECT_FALSE(runningApp.itemID);
    EXPECT_EQ(runningApp.content, DockEntry::Content::app(QStringLiteral("/apps/x.desktop"), false));
    EXPECT_EQ(runningApp.widthScale, 1);
}

// With the running switch off, the running paths are ignored and each tile equals
// DockEntry::fromItem of the item at the same place.
TEST(DockEntriesTest, RunningAppsOffGivesOneTilePerItem) {
    const QList<DockItem> items = itemsFrom({"A:a", "S", "F", "T"});
    const QList<DockEntry> entries = dockEntries(items, false, running({"x", "y"}));
    ASSERT_EQ(entries.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(entries[i], DockEntry::fromItem(items[i]));
}

// Neither /apps/A.desktop nor /apps/a.desktop/ equals the pinned /apps/a.desktop as text, so both
// give running tiles after the auto separator: four tiles in all.
TEST(DockEntriesTest, PathsCompareAsExactText) {
    const QList<DockItem> items = itemsFrom({"A:a"});
    const QStringList paths = {QStringLiteral("/apps/A.desktop"), QStringLiteral("/apps/a.desktop/")};
    const QList<DockEntry> entries = dockEntries(items, true, paths);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[2].id, QStringLiteral("run:/apps/A.desktop"));
    EXPECT_EQ(entries[3].id, QStringLiteral("run:/apps/a.desktop/"));
}

// The running paths repeat c and d and include the pinned a and b. Even so, no id is shared among
// the item tiles, the run: tiles and the auto separator.
TEST(DockEntriesTest, EveryIdIsUnique) {
    const QList<DockItem> items = itemsFrom({"A:a", "A:b", "S", "W", "F", "T"});
    QStringList paths = running({"a", "c", "d", "c", "b", "d", "e"});
    const QList<DockEntry> entries = dockEntries(items, true, paths);
    QSet<QString> ids;
    for (const DockEntry& entry : entries) {
        EXPECT_FALSE(ids.contains(entry.id)) << entry.id.toStdString();
        ids.insert(entry.id);
    }
}

struct MoveCase {
    QList<qsizetype> offsets;
    qsizetype destination;
    QString expected;
};

// destination is a place in the list before the move, and the picked elements land, in their
// original order, in front of the element that stood there. For example, offsets {0, 2} to 4 take
// A and C out of ABCDE, leaving BDE, and put them before E: BDACE.
TEST(ListMoveTest, MovesLikeAReorderableList) {
    const QString start = QStringLiteral("ABCDE");
    const MoveCase cases[] = {
        {{0}, 2, "BACDE"},    // in front of the element that stood at 2
        {{0}, 5, "BCDEA"},    // to the end
        {{4}, 0, "EABCD"},    // to the front
        {{1}, 1, "ABCDE"},    // in front of itself: no change
        {{1}, 2, "ABCDE"},    // just after itself: no change
        {{3}, 1, "ADBCE"},    // backwards
        {{0, 2}, 4, "BDACE"}, // several, keeping their order
        {{1, 3}, 0, "BDACE"}, // several to the front
        {{0, 4}, 2, "BAECD"}, // from both ends into the middle
        {{0, 1, 2, 3, 4}, 3, "ABCDE"},
        {{2}, 99, "ABDEC"}, // a destination past the end is the end
        {{7}, 0, "ABCDE"},  // offsets outside the list are ignored
    };
    for (const MoveCase& c : cases) {
        QList<QChar> list(start.begin(), start.end());
        // The offsets go in as a set, so their order in the case does not matter.
        QSet<qsizetype> offsets(c.offsets.begin(), c.offsets.end());
        const QList<QChar> moved = movedList(list, offsets, c.destination);
        EXPECT_EQ(QString(moved.constData(), moved.size()), c.expected)
            << "offsets " << c.offsets.size() << " first " << c.offsets.value(0) << " to " << c.destination;
    }
}
