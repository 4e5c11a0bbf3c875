/*
 * Tests for the dock store's item list and custom icons. The store and its saves come from
 * StoreFixture: takeSaves returns how many saves happened since the last call, and the counts show
 * which calls save. Items are added from dropped URLs, then removed, moved, resized and appended,
 * and the tests check what each call keeps or refuses. Custom icon images are read and copied on
 * workers and mapped when done, and one test replaces the file work with a fake to control the
 * order in which answers arrive.
 */
#include "model/DockStore.h"
#include <limits>
#include <QJsonDocument>
#include <QJsonArray>
#include "model/UuidText.h"
#include "platform/linux/gio/GioAppCatalog.h"

#include "FakeFileWork.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

QUrl file(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// The trailing slash marks the URL as a folder; addFolders takes only URLs marked this way.
QUrl folderUrl(const QString& path) {
    return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

// Uses a new random id each call, so two items of one name are still different items.
DockItem appItem(const QString& name) {
    return DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/") + name + QStringLiteral(".desktop")));
}

// Turns items into short names for list comparisons: an app becomes its file name without the
// .desktop suffix, a folder becomes "folder:" plus its name, and other cases become fixed words.
QStringList appNames(const QList<DockItem>& items) {
    QStringList names;
    for (const DockItem& item : items) {
        if (const auto* app = item.kind.asApp())
            names << QFileInfo(app->path).completeBaseName();
        else if (item.kind.asFolder())
            names << QStringLiteral("folder:") + QFileInfo(item.kind.asFolder()->path).fileName();
        else if (item.kind.isTrash())
            names << QStringLiteral("trash");
        else if (item.kind.isSeparator())
            names << QStringLiteral("sep");
        else if (item.kind.asSpacer())
            names << QStringLiteral("spacer");
        else
            names << QStringLiteral("widget");
    }
    return names;
}

} // namespace

class DockStoreItemsTest : public test::StoreFixture {
protected:
    // Replaces the items and forgets that save.
    void seed(QList<DockItem> items) {
        store().setItems(std::move(items));
        takeSaves();
    }
};

// Each case gives a starting list, an optional insert index and the expected order after two apps
// are added.
struct AddAppsCase {
    const char* name;
    QStringList items; // app names, "sep", "trash"
    std::optional<qsizetype> index;
    QStringList expected;
};

class AddAppsPlacementTest : public DockStoreItemsTest, public ::testing::WithParamInterface<AddAppsCase> {};

// Two new apps are inserted together at the index. An index equal to the count appends. An index
// past the end, or no index, puts them after the last app, before any trailing separator or Trash.
// With no app present, they are appended. Each call saves once.
TEST_P(AddAppsPlacementTest, InsertsAtTheIndexOrAfterTheLastApp) {
    QList<DockItem> items;
    for (const QString& name : GetParam().items) {
        if (name == QLatin1String("sep"))
            items << DockItem::make(DockItem::Kind::separator());
        else if (name == QLatin1String("trash"))
            items << DockItem::make(DockItem::Kind::trash());
        else
            items << appItem(name);
    }
    seed(items);
    store().addApps({file("/apps/new.desktop"), file("/apps/other.desktop")}, GetParam().index);
    EXPECT_EQ(appNames(store().items()), GetParam().expected);
    EXPECT_EQ(takeSaves(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, AddAppsPlacementTest,
    ::testing::Values(
        AddAppsCase{"IndexInside",
                    {"a", "b", "sep", "c", "trash"},
                    2,
                    {"a", "b", "new", "other", "sep", "c", "trash"}},
        AddAppsCase{"IndexAtTheEnd", {"a", "sep"}, 2, {"a", "sep", "new", "other"}},
        AddAppsCase{"IndexPastTheEnd",
                    {"a", "b", "sep", "c", "trash"},
                    9,
                    {"a", "b", "sep", "c", "new", "other", "trash"}},
        AddAppsCase{"NoIndex", {"a", "sep", "trash"}, std::nullopt, {"a", "new", "other", "sep", "trash"}},
        AddAppsCase{"NoAppsAtAll", {"sep", "trash"}, std::nullopt, {"sep", "trash", "new", "other"}},
        AddAppsCase{"IndexZero", {"a", "trash"}, 0, {"new", "other", "a", "trash"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first drop adds nothing: a is already pinned, the upper-case suffix is not taken, and a text
// file, a remote URL and a folder are refused. So no change signal is emitted and no save happens.
TEST_F(DockStoreItemsTest, AddAppsTakesOnlyLocalDesktopFilesNotPinnedYet) {
    seed({appItem("a")});
    QSignalSpy changed(&store(), &DockStore::itemsChanged);

    store().addApps({file("/apps/a.desktop"), file("/apps/UPPER.DESKTOP"), file("/home/u/notes.txt"),
                     QUrl(QStringLiteral("https://example.com/x.desktop")), folderUrl("/home/u/Dir")});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(takeSaves(), 0);

    // The same app twice in one drop is pinned twice; once pinned it is not pinned again.
    store().addApps({file("/apps/b.desktop"), file("/apps/b.desktop"), file("/apps/../apps/a.desktop")});
    EXPECT_EQ(appNames(store().items()), QStringList({"a", "b", "b"}));
    store().addApps({file("/apps/b.desktop")});
    EXPECT_EQ(store().items().size(), 3);
    EXPECT_EQ(changed.count(), 1);
}

// A launcher in the user's data folder and one under XDG_DATA_DIRS share one desktop ID. The store
// asks the catalog which path wins and pins the app there. Dropping either copy later matches the
// pinned item.
TEST_F(DockStoreItemsTest, DroppedAppsAreTakenAtThePathThatWinsForTheirDesktopID) {
    const QString systemData = homePath() + QStringLiteral("/system");
    test::ScopedEnvironment dataDirs("XDG_DATA_DIRS", systemData.toLocal8Bit());
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n";
    const QString userCopy = writeFile(QStringLiteral(".local/share/applications/editor.desktop"), entry);
    const QString systemCopy = writeFile(QStringLiteral("system/applications/editor.desktop"), entry);

    platform::GioAppCatalog catalog;
    // The catalog builds its index in the background; the normalizer is useful only once the index
    // exists.
    ASSERT_TRUE(catalog.waitForIndex(20000));
    store().setAppPathNormalizer([&](const QString& path) { return catalog.winningPath(path); });
    seed({});

    store().addApps({file(systemCopy)});
    ASSERT_EQ(store().items().size(), 1);
    EXPECT_EQ(store().items()[0].kind.asApp()->path, userCopy);
    // Both files stand for one app, which is pinned already.
    store().addApps({file(userCopy), file(systemCopy)});
    EXPECT_EQ(store().items().size(), 1);
}

// The first batch adds nothing and does not save: Old is pinned already, NoMark lacks the folder
// slash, x.desktop is refused, and the remote folder is refused. The second batch goes in front of
// the first Trash with dateAdded sort, and a folder dropped twice in one batch is added twice.
TEST_F(DockStoreItemsTest, AddFoldersTakesMarkedFoldersInFrontOfTheTrash) {
    seed({appItem("a"), DockItem::make(DockItem::Kind::folder("/home/u/Old", StackSort::name)),
          DockItem::make(DockItem::Kind::trash()), DockItem::make(DockItem::Kind::trash())});

    store().addFolders({folderUrl("/home/u/Old"), file("/home/u/NoMark"), folderUrl("/apps/x.desktop"),
                        QUrl(QStringLiteral("https://h/Dir/"))});
    EXPECT_EQ(takeSaves(), 0);

    store().addFolders({folderUrl("/home/u/Music"), folderUrl("/home/u/Music"), folderUrl("/home/u/Photos")});
    EXPECT_EQ(appNames(store().items()), QStringList({"a", "folder:Old", "folder:Music", "folder:Music",
                                                      "folder:Photos", "trash", "trash"}));
    EXPECT_EQ(store().items()[2].kind, DockItem::Kind::folder("/home/u/Music", StackSort::dateAdded));
    EXPECT_EQ(takeSaves(), 1);
}

// removeItem and removeApp emit and save once each, even when nothing matches. removeApp takes
// away every item with that path, so both a items go.
TEST_F(DockStoreItemsTest, RemovingSavesEvenWhenNothingMatched) {
    const DockItem a = appItem("a");
    seed({a, appItem("b"), appItem("a")});
    QSignalSpy changed(&store(), &DockStore::itemsChanged);

    store().removeItem(QUuid::createUuid());
    store().removeApp(QStringLiteral("/apps/none.desktop"));
    EXPECT_EQ(store().items().size(), 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(takeSaves(), 2);

    store().removeApp(QStringLiteral("/apps/a.desktop"));
    EXPECT_EQ(appNames(store().items()), QStringList({"b"}));
    store().removeItem(store().items()[0].id);
    EXPECT_TRUE(store().items().isEmpty());
}

// A real move emits and saves twice. A target past the end is clamped to the last place, so 100
// moves a to the end. An unknown id changes nothing and emits nothing, so the count stays at 4.
TEST_F(DockStoreItemsTest, MoveItemIsTwoChangesAndClampsTheTarget) {
    seed({appItem("a"), appItem("b"), appItem("c")});
    QSignalSpy changed(&store(), &DockStore::itemsChanged);

    store().moveItem(store().items()[0].id, 100);
    EXPECT_EQ(appNames(store().items()), QStringList({"b", "c", "a"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(takeSaves(), 2);

    store().moveItem(store().items()[2].id, 1);
    EXPECT_EQ(appNames(store().items()), QStringList({"b", "a", "c"}));

    store().moveItem(QUuid::createUuid(), 0);
    EXPECT_EQ(changed.count(), 4);
}

// Offsets and target index the list before the move. Moving a and c to 4 gives b, d, a, c. Moving
// offset 3 (c) to 1 then gives b, c, d, a. Each call saves once.
TEST_F(DockStoreItemsTest, MoveItemsIsOneListMove) {
    seed({appItem("a"), appItem("b"), appItem("c"), appItem("d")});
    store().moveItems({0, 2}, 4);
    EXPECT_EQ(appNames(store().items()), QStringList({"b", "d", "a", "c"}));
    EXPECT_EQ(takeSaves(), 1);
    store().moveItems({3}, 1);
    EXPECT_EQ(appNames(store().items()), QStringList({"b", "c", "d", "a"}));
}

// A scale strictly within 0.01 of 1 is stored as absent: 1.005 and 0.995 go, 1.01 and 0.98 stay.
// 1.0099 also goes, being 0.0099 away. Each call saves twice, even when nothing changes. An
// unknown id saves nothing, and item() gives nothing for it.
TEST_F(DockStoreItemsTest, SizesWithinOnePercentOfNormalAreStoredAsNone) {
    struct Case {
        std::optional<double> given;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {1.005, std::nullopt}, {0.995, std::nullopt}, {1.0, std::nullopt}, {std::nullopt, std::nullopt},
        {1.01, 1.01},          {0.98, 0.98},          {2.5, 2.5},          {1.0099, std::nullopt},
    };
    seed({appItem("a")});
    const QUuid id = store().items()[0].id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.value_or(-1));
        store().setItemSize(id, c.given, c.given);
        EXPECT_EQ(store().item(id)->widthScale, c.stored);
        EXPECT_EQ(store().item(id)->heightScale, c.stored);
        EXPECT_EQ(takeSaves(), 2);
    }
    store().setItemSize(QUuid::createUuid(), 2, 2);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_FALSE(store().item(QUuid::createUuid()));
}

// setSpacerWidth on an app or a folder leaves the list unchanged and does not save.
TEST_F(DockStoreItemsTest, SpacerWidthChangesSpacersOnly) {
    seed({appItem("a"), DockItem::make(DockItem::Kind::spacer(10)),
          DockItem::make(DockItem::Kind::folder("/home/u/D", StackSort::dateAdded))});
    const QList<DockItem> before = store().items();

    store().setSpacerWidth(before[0].id, 40);
    store().setSpacerWidth(before[2].id, 40);
    EXPECT_EQ(store().items(), before);
    EXPECT_EQ(takeSaves(), 0);

    store().setSpacerWidth(before[1].id, 40);
    EXPECT_EQ(store().items()[1].kind, DockItem::Kind::spacer(40));
    EXPECT_EQ(takeSaves(), 1);
}

// A NaN or infinite size is refused without changing or saving anything. The later valid width
// must then be found in the stored items after flushing and reading the same directory through a
// new Defaults.
TEST_F(DockStoreItemsTest, NonFiniteSizesAreRefusedSoLaterChangesStillReachTheDisk) {
    seed({appItem("a"), DockItem::make(DockItem::Kind::spacer(10))});
    const QList<DockItem> before = store().items();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    store().setItemSize(before[0].id, nan, 2);
    store().setItemSize(before[0].id, 2, inf);
    store().setSpacerWidth(before[1].id, nan);
    store().addSpacer(inf);
    EXPECT_EQ(store().items(), before);
    EXPECT_EQ(takeSaves(), 0);

    store().setSpacerWidth(before[1].id, 40);
    defaults().flush();
    platform::Defaults reread(defaults().directory());
    const QJsonArray stored = QJsonDocument::fromJson(reread.data(DockStore::itemsKey)).array();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].toObject()["kind"].toObject()["spacer"].toObject()["width"].toDouble(), 40);
}

TEST_F(DockStoreItemsTest, FolderSortChangesFoldersOnly) {
    seed({appItem("a"), DockItem::make(DockItem::Kind::folder("/home/u/D", StackSort::dateAdded))});
    store().setFolderSort(store().items()[0].id, StackSort::kind);
    EXPECT_EQ(takeSaves(), 0);
    store().setFolderSort(store().items()[1].id, StackSort::kind);
    EXPECT_EQ(store().items()[1].kind, DockItem::Kind::folder("/home/u/D", StackSort::kind));
    EXPECT_EQ(takeSaves(), 1);
}

// The settings change comes first, and its save is counted off, before the default spacer width of
// 30 is checked. Seven calls make six saves and six items: the second addTrash adds nothing and
// does not save. The two clock widgets each get their own id.
TEST_F(DockStoreItemsTest, AppendingItems) {
    seed({});
    store().mutateSettings([](DockSettings& s) { s.iconSize = 50; });
    takeSaves();
    EXPECT_FALSE(store().hasTrash());
    EXPECT_FALSE(store().hasWidget(WidgetKind::clock));

    store().addSpacer();
    store().addSpacer(12);
    store().addSeparator();
    store().addWidget(WidgetKind::clock);
    store().addWidget(WidgetKind::clock);
    store().addTrash();
    store().addTrash();
    EXPECT_EQ(takeSaves(), 6);

    const QList<DockItem>& items = store().items();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].kind, DockItem::Kind::spacer(30));
    EXPECT_EQ(items[1].kind, DockItem::Kind::spacer(12));
    EXPECT_TRUE(items[2].kind.isSeparator());
    EXPECT_NE(items[3].id, items[4].id);
    EXPECT_TRUE(items[5].kind.isTrash());
    EXPECT_TRUE(store().hasTrash());
    EXPECT_TRUE(store().hasWidget(WidgetKind::clock));
    EXPECT_FALSE(store().hasWidget(WidgetKind::date));
}

// With one running app that is not pinned, the count is 4. Turning showRunningApps off leaves only
// the two pinned items.
TEST_F(DockStoreItemsTest, EntriesFollowTheRunningAppsSetting) {
    seed({appItem("a"), DockItem::make(DockItem::Kind::trash())});
    const QStringList running = {QStringLiteral("/apps/x.desktop")};
    EXPECT_EQ(store().entries(running).size(), 4);
    store().mutateSettings([](DockSettings& s) { s.showRunningApps = false; });
    EXPECT_EQ(store().entries(running).size(), 2);
}

// Each image is copied into the Icons folder under a new upper-case UUID name. The original
// extension is kept, and a file without one gets .png. The mapping appears only after the workers
// finish, and each completed copy saves once and invalidates icon caches once. A new image for the
// same app makes a new copy and keeps the old file. removeCustomIcon saves even for a path with no
// icon, and it leaves the copied file on disk. No beep happens throughout.
TEST_F(DockStoreItemsTest, CustomIconsAreCopiedUnderNewNames) {
    int invalidations = 0;
    store().setIconCachesInvalidator([&] { ++invalidations; });
    const QString photo = writeFile(QStringLiteral("Pictures/photo.JPG"), "jpeg bytes");
    const QString bare = writeFile(QStringLiteral("Pictures/bare"), "png bytes");
    takeSaves();

    // Read and copied on workers: the file may lie on a mount that stops answering.
    store().setCustomIcon(QStringLiteral("/apps/a.desktop"), file(photo));
    store().setCustomIcon(QStringLiteral("/apps/b.desktop"), file(bare));
    EXPECT_TRUE(store().customIcons().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().customIcons().size() == 2; }, 10000));
    EXPECT_EQ(takeSaves(), 2);
    EXPECT_EQ(invalidations, 2);

    const QString iconsFolder = dataHome() + QStringLiteral("/Orvik/Icons");
    const QRegularExpression uuidName(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\."));
    const QString photoCopy = store().customIcons().value(QStringLiteral("/apps/a.desktop"));
    const QString bareCopy = store().customIcons().value(QStringLiteral("/apps/b.desktop"));
    EXPECT_EQ(QFileInfo(photoCopy).absolutePath(), iconsFolder);
    EXPECT_TRUE(QFileInfo(photoCopy).fileName().contains(uuidName));
    EXPECT_TRUE(photoCopy.endsWith(QLatin1String(".JPG")));
    EXPECT_TRUE(bareCopy.endsWith(QLatin1String(".png")));
    QFile copy(photoCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("jpeg bytes"));

    // A new image for the same app is a new copy; the old one stays.
    store().setCustomIcon(QStringLiteral("/apps/a.desktop"), file(bare));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store().customIcons().value(QStringLiteral("/apps/a.desktop")) != photoCopy; }, 10000));
    EXPECT_EQ(takeSaves(), 1);
    EXPECT_TRUE(QFileInfo::exists(photoCopy));

    store().removeCustomIcon(QStringLiteral("/apps/a.desktop"));
    store().removeCustomIcon(QStringLiteral("/apps/none.desktop"));
    EXPECT_EQ(takeSaves(), 2);
    EXPECT_FALSE(store().customIcons().contains(QStringLiteral("/apps/a.desktop")));
    EXPECT_TRUE(QFileInfo::exists(photoCopy));
    EXPECT_EQ(beeps, 0);
}

// A missing file, a folder, a file one byte over largestCustomIcon, and a remote URL each beep
// once. None of them emits, saves, maps anything or leaves a file in the Icons folder.
TEST_F(DockStoreItemsTest, AnIconThatCannotBeCopiedBeepsAndChangesNothing) {
    QSignalSpy changed(&store(), &DockStore::customIconsChanged);
    const QString folder = homePath() + QStringLiteral("/Pictures");
    QDir().mkpath(folder);
    // Larger than a custom icon is read.
    const QString large = writeFile(QStringLiteral("Pictures/large.png"));
    QFile(large).resize(DockStore::largestCustomIcon + 1);

    for (const QUrl& image : {file(homePath() + QStringLiteral("/missing.png")), file(folder), file(large),
                              QUrl(QStringLiteral("https://h/icon.png"))}) {
        const int before = beeps;
        store().setCustomIcon(QStringLiteral("/apps/a.desktop"), image);
        EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == before + 1; }, 10000))
            << image.toString().toStdString();
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_TRUE(store().customIcons().isEmpty());
    EXPECT_TRUE(QDir(dataHome() + QStringLiteral("/Orvik/Icons")).isEmpty());
}

// The image is read and copied while the user may choose again or take the icon away: the last
// word for an app wins, whichever answer comes first.
TEST_F(DockStoreItemsTest, ALaterChoiceOrARemovalWinsOverAChoiceStillBeingReadOrCopied) {
    // A fake file worker records each read and write request with its done callback, so the test
    // decides when, and in which order, answers arrive.
    test::FakeFileWork work;
    DockStore::Services withWork = services();
    withWork.files = &work;
    DockStore own(withWork);
    int refusals = 0;
    own.setBeep([&] { ++refusals; });
    const QString a = QStringLiteral("/apps/a.desktop");
    const QString b = QStringLiteral("/apps/b.desktop");
    // Answers read number index with the given bytes for its first path.
    const auto read = [&](qsizetype index, const QByteArray& bytes) {
        const test::FakeFileWork::ReadAsked asked = work.readsAsked.at(index);
        asked.done({{asked.paths.first(), bytes}});
    };

    own.setCustomIcon(a, file(QStringLiteral("/p/first.JPG")));
    own.setCustomIcon(a, file(QStringLiteral("/p/second.png")));
    ASSERT_EQ(work.readsAsked.size(), 2);
    EXPECT_EQ(work.readsAsked.at(0).largest, DockStore::largestCustomIcon);
    // The second choice is answered first and its bytes go to the only write. The first choice's
    // late answer is dropped: still one write.
    read(1, "second");
    ASSERT_EQ(work.writesAsked.size(), 1);
    EXPECT_EQ(work.writesAsked.at(0).bytes, QByteArray("second"));
    // The first choice's answer comes last: it is no longer wanted, nothing is copied of it.
    read(0, "first");
    EXPECT_EQ(work.writesAsked.size(), 1);
    // A null error marks a successful write, and the app then maps to that write's path.
    work.writesAsked.at(0).done(std::nullopt);
    EXPECT_EQ(own.customIcons().value(a), work.writesAsked.at(0).path);
    EXPECT_TRUE(work.writesAsked.at(0).path.endsWith(QLatin1String(".png")));

    // Taken away while its copy is written: the copy is not mapped.
    own.setCustomIcon(b, file(QStringLiteral("/p/third.png")));
    read(2, "third");
    ASSERT_EQ(work.writesAsked.size(), 2);
    // The icon is removed before its write finishes, so the finished copy is not mapped.
    own.removeCustomIcon(b);
    work.writesAsked.at(1).done(std::nullopt);
    EXPECT_FALSE(own.customIcons().contains(b));

    // A copy that fails beeps.
    own.setCustomIcon(b, file(QStringLiteral("/p/fourth.png")));
    read(3, "fourth");
    ASSERT_EQ(work.writesAsked.size(), 3);
    // An error text marks a failed write: nothing is mapped and the beep runs once.
    work.writesAsked.at(2).done(QStringLiteral("No space left on device"));
    EXPECT_FALSE(own.customIcons().contains(b));
    EXPECT_EQ(refusals, 1);
}
