/*
 * Checks importing the system dock's layout into the store. Its "persistent-apps" and
 * "persistent-others" lists of tile dictionaries are read from the defaults domain,
 * DockImport::dockTileURL digs out each tile's URL, and importFromSystemDock rebuilds the items
 * from them. The fixture either writes the domain file as CBOR or sets the two keys through the
 * defaults, and it makes a file manager the default for folders. spell reads the resulting items
 * back as short tokens. The cases cover order, spacer widths, skipped tiles, repeats, a source
 * with nothing to import, and the desktop's favourites standing in.
 */
#include "model/DockImport.h"
#include "model/DockStore.h"

#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

QVariantMap tile(const QString& url, const QString& type = QStringLiteral("file-tile")) {
    // The URL sits three dictionaries deep, under tile-data, then file-data, then _CFURLString,
    // which is the path dockTileURL follows.
    const QVariantMap fileData{{QStringLiteral("_CFURLString"), url},
                               {QStringLiteral("_CFURLStringType"), 15}};
    return {{QStringLiteral("tile-type"), type},
            {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
}

QVariantMap spacerTile(const QString& type) {
    // Spacer tiles carry an empty tile-data, so only tile-type tells a small spacer from a full
    // one.
    return {{QStringLiteral("tile-type"), type}, {QStringLiteral("tile-data"), QVariantMap()}};
}

// The items in a short spelling: the app's file name, "spacer:<width>", "sep", "folder:<path>",
// "trash", "widget:<kind>".
QStringList spell(const QList<DockItem>& items) {
    QStringList result;
    // Gives one token per item, in the stored order. Folders spell their path as stored, so a
    // token shows whether the import stripped a trailing slash or decoded a %20.
    for (const DockItem& item : items) {
        // Anything that is not an app, spacer, separator, folder or trash is taken to be a widget,
        // and asWidget() is dereferenced without a check.
        if (const auto* app = item.kind.asApp())
            result << app->path.section(QLatin1Char('/'), -1);
        else if (const auto* spacer = item.kind.asSpacer())
            result << QStringLiteral("spacer:%1").arg(spacer->width);
        else if (item.kind.isSeparator())
            result << QStringLiteral("sep");
        else if (const auto* folder = item.kind.asFolder())
            result << QStringLiteral("folder:") + folder->path;
        else if (item.kind.isTrash())
            result << QStringLiteral("trash");
        else
            result << QStringLiteral("widget:") + rawValue(item.kind.asWidget()->kind);
    }
    return result;
}

} // namespace

TEST(DockTileUrlTest, FollowsTheNestedDictionaries) {
    // A well-formed tile gives back its URL unchanged.
    const QVariantMap good = tile(QStringLiteral("file:///usr/share/applications/firefox.desktop"));
    ASSERT_TRUE(DockImport::dockTileURL(good));
    EXPECT_EQ(*DockImport::dockTileURL(good),
              QUrl(QStringLiteral("file:///usr/share/applications/firefox.desktop")));

    QVariantMap numberUrl = good;
    numberUrl[QStringLiteral("tile-data")] =
        QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), 42}}}};
    QVariantMap listData = good;
    listData[QStringLiteral("tile-data")] = QVariantList{1, 2};
    QVariantMap noFileData = good;
    noFileData[QStringLiteral("tile-data")] = QVariantMap{{QStringLiteral("other"), 1}};

    // Each bad value breaks the path at one step: no value, a string instead of a dictionary, no
    // tile-data, a number where the URL string belongs, a list as tile-data, and tile-data without
    // file-data.
    const QVariant bad[] = {QVariant(), QVariant(QStringLiteral("tile")), QVariantMap(), numberUrl, listData,
                            noFileData};
    for (const QVariant& value : bad)
        EXPECT_FALSE(DockImport::dockTileURL(value));
}

class DockImportTest : public test::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // Writes the file manager's desktop file under the test home and makes it the default for
        // inode/directory. The imports below put it first.
        fileManager = writeFile(QStringLiteral(".local/share/applications/org.gnome.Nautilus.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Files\nExec=nautilus\n");
        apps.defaultApps.insert(QStringLiteral("inode/directory"), fileManager);
    }

    // Writes the system dock's domain file as the system dock keeps it.
    void seedSystemDock(const QVariantList& persistentApps, const QVariantList& persistentOthers) {
        // autohide is written beside the two lists, so the domain holds other keys besides the
        // ones the import reads.
        QCborMap domain;
        domain.insert(QStringLiteral("persistent-apps"), QCborValue::fromVariant(persistentApps));
        domain.insert(QStringLiteral("persistent-others"), QCborValue::fromVariant(persistentOthers));
        domain.insert(QStringLiteral("autohide"), false);
        writeDomainFile(domain);
    }

    // Sets the system dock's two lists through the defaults, which the store reads them from.
    void setSystemDock(const QVariant& persistentApps, const QVariant& persistentOthers)
    {
        // A null QVariant stands for a missing key; a string or a list of numbers stands for a
        // malformed one.
        defaults().set(DockImport::persistentAppsKey, persistentApps, DockImport::domain);
        defaults().set(DockImport::persistentOthersKey, persistentOthers, DockImport::domain);
    }

    void writeDomainFile(const QCborMap& domain) {
        // The defaults folder may not exist yet in a fresh test home, so it is created first. The
        // ASSERT below ends only this helper, not the calling test.
        QDir().mkpath(defaults().directory());
        QFile file(defaults().filePath(DockImport::domain));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QCborValue(domain).toCbor());
    }

    // Safari, a spacer and Mail, in the Linux form.
    QVariantList typicalApps() {
        return {tile(QStringLiteral("file:///usr/share/applications/firefox-esr.desktop")),
                spacerTile(QStringLiteral("spacer-tile")),
                tile(QStringLiteral("file:///usr/share/applications/thunderbird.desktop"))};
    }

    QString fileManager;
};

struct ImportCase {
    const char* name;
    QStringList current; // "app", "clock", "nowPlaying" (1.5 wide), "sep", "folder", "trash"
    QVariantList others;
    QStringList expected;
};

class DockImportOrderTest : public DockImportTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(DockImportOrderTest, BuildsTheDockInTheSystemDocksOrder) {
    // current is kept so that each imported item can be compared with the old list afterwards.
    QList<DockItem> current;
    for (const QString& name : GetParam().current) {
        if (name == QLatin1String("app"))
            current << DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/old.desktop")));
        else if (name == QLatin1String("clock"))
            current << DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
        else if (name == QLatin1String("nowPlaying")) {
            current << DockItem::make(DockItem::Kind::widget(WidgetKind::nowPlaying));
            // A width other than the default, so the check covers the widget keeping its size, not
            // only its id.
            current.last().widthScale = 1.5;
        } else if (name == QLatin1String("sep"))
            current << DockItem::make(DockItem::Kind::separator());
        else if (name == QLatin1String("folder"))
            current << DockItem::make(DockItem::Kind::folder(QStringLiteral("/home/u/Old"), StackSort::name));
        else
            current << DockItem::make(DockItem::Kind::trash());
    }
    seedSystemDock(typicalApps(), GetParam().others);
    store().setItems(current);
    // The spy and the takeSaves call, which drains the saves counted so far, come after the
    // seeding. That way only the import's own change and save are counted.
    QSignalSpy changed(&store(), &DockStore::itemsChanged);
    takeSaves();

    EXPECT_TRUE(store().importFromSystemDock());
    EXPECT_EQ(spell(store().items()), GetParam().expected);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(takeSaves(), 1);

    // Widgets keep their ids and sizes; everything else is new.
    for (const DockItem& item : store().items()) {
        if (item.kind.asWidget())
            EXPECT_TRUE(current.contains(item));
        else
            EXPECT_FALSE(current.contains(item));
    }
}

// Each case spells the current items and the system dock's others. The apps are always
// typicalApps, so every expected list starts with the file manager, Firefox, a 52-wide spacer and
// Thunderbird. Widgets stand between two separators. Folders from the others follow, with the
// trailing slash dropped and %20 decoded, while a document file is left out. The old app and
// folder are dropped, and the list always ends with one trash.
INSTANTIATE_TEST_SUITE_P(
    Cases, DockImportOrderTest,
    ::testing::Values(ImportCase{"WidgetsAndTrash",
                                 {"app", "clock", "sep", "trash"},
                                 {},
                                 {"org.gnome.Nautilus.desktop", "firefox-esr.desktop", "spacer:52",
                                  "thunderbird.desktop", "sep", "widget:clock", "sep", "trash"}},
                      ImportCase{"NeitherWidgetsNorTrash",
                                 {"app", "folder"},
                                 {},
                                 {"org.gnome.Nautilus.desktop", "firefox-esr.desktop", "spacer:52",
                                  "thunderbird.desktop", "trash"}},
                      ImportCase{"FoldersButNoDocuments",
                                 {"clock", "nowPlaying"},
                                 {tile(QStringLiteral("file:///home/u/Downloads/")),
                                  tile(QStringLiteral("file:///home/u/Documents/report.pdf")),
                                  tile(QStringLiteral("file:///home/u/Music%20Library/"))},
                                 {"org.gnome.Nautilus.desktop", "firefox-esr.desktop", "spacer:52",
                                  "thunderbird.desktop", "sep", "widget:clock", "widget:nowPlaying", "sep",
                                  "folder:/home/u/Downloads", "folder:/home/u/Music Library", "trash"}},
                      ImportCase{"AlwaysExactlyOneTrash",
                                 {"trash", "trash"},
                                 {},
                                 {"org.gnome.Nautilus.desktop", "firefox-esr.desktop", "spacer:52",
                                  "thunderbird.desktop", "sep", "trash"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DockImportTest, SpacersTakeTheIconSize) {
    seedSystemDock(
        {spacerTile(QStringLiteral("small-spacer-tile")), spacerTile(QStringLiteral("spacer-tile"))}, {});
    // With icons at 60, a small spacer is 0.4 × 60 = 24 wide and a full one is 60.
    store().mutateSettings([](DockSettings& s) { s.iconSize = 60; });
    // An empty dock still gains the file manager first and a trash last.
    store().setItems({});
    store().importFromSystemDock();
    EXPECT_EQ(spell(store().items()),
              QStringList({"org.gnome.Nautilus.desktop", QStringLiteral("spacer:%1").arg(60 * 0.4),
                           "spacer:60", "trash"}));
}

TEST_F(DockImportTest, SkipsTilesThatNameNoLocalApp) {
    // Skipped here: a web URL, a text file, the /apps/UPPER.DESKTOP tile, a string that is not a
    // URL, a tile without tile-data, and the web folder among the others.
    seedSystemDock(
        {tile(QStringLiteral("https://example.com/x.desktop")), tile(QStringLiteral("file:///home/u/a.txt")),
         tile(QStringLiteral("file:///apps/UPPER.DESKTOP")), tile(QStringLiteral("not a url at all ::")),
         QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("file-tile")}},
         tile(QStringLiteral("file:///usr/share/applications/org.gnome.Nautilus.desktop")),
         tile(QStringLiteral("file:///usr/share/applications/a%20b.desktop"))},
        {tile(QStringLiteral("https://example.com/Dir/"))});
    store().setItems({});
    store().importFromSystemDock();
    // The file manager stands first; a tile naming it again is taken too.
    EXPECT_EQ(spell(store().items()), QStringList({"org.gnome.Nautilus.desktop", "org.gnome.Nautilus.desktop",
                                                   "a b.desktop", "trash"}));
}

// Every app tile is kept in order, a repeated one too; the repeats are told apart by their ids.
TEST_F(DockImportTest, KeepsEveryAppTileInOrderRepeatsToo) {
    const QString firefox = QStringLiteral("file:///usr/share/applications/firefox-esr.desktop");
    seedSystemDock({tile(firefox), tile(QStringLiteral("file:///usr/share/applications/thunderbird.desktop")),
                    tile(firefox)},
                   {});
    store().setItems({});
    store().importFromSystemDock();
    const QList<DockItem>& items = store().items();
    EXPECT_EQ(spell(items), QStringList({"org.gnome.Nautilus.desktop", "firefox-esr.desktop",
                                         "thunderbird.desktop", "firefox-esr.desktop", "trash"}));
    ASSERT_EQ(items.size(), 5);
    // Repeats become separate items, each with its own id.
    EXPECT_NE(items[1].id, items[3].id);
}

// A source with no app, spacer or folder is nothing to import: the dock stays as it is, with
// nothing saved, whether the lists are missing, malformed or name nothing this desktop has.
TEST_F(DockImportTest, NothingToImportKeepsEveryItem)
{
    // The current dock holds every kind the import would otherwise replace: an app, a widget, a
    // folder, a separator and trash.
    const QList<DockItem> current = {
        DockItem::make(DockItem::Kind::app(fileManager)),
        DockItem::make(DockItem::Kind::widget(WidgetKind::clock)),
        DockItem::make(DockItem::Kind::folder(QStringLiteral("/home/u/Old"), StackSort::name)),
        DockItem::make(DockItem::Kind::separator()), DockItem::make(DockItem::Kind::trash())};

    struct Case {
        const char* name;
        std::function<void()> seed;
    };
    const Case cases[] = {
        {"no lists at all", [this] { setSystemDock(QVariant(), QVariant()); }},
        {"malformed lists",
         [this] {
             setSystemDock(QStringLiteral("not a list"), QVariantList{1, 2});
         }},
        {"empty lists", [this] { setSystemDock(QVariantList(), QVariantList()); }},
        {"only tiles that name nothing here",
         [this] {
             setSystemDock(QVariantList{tile(QStringLiteral("https://example.com/x.desktop")),
                                        tile(QStringLiteral("file:///home/u/a.txt"))},
                           QVariantList{tile(QStringLiteral("file:///home/u/Documents/report.pdf"))});
         }},
    };
    // Items, spy and save count are reset for each case, so one case's outcome cannot leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.seed();
        store().setItems(current);
        QSignalSpy changed(&store(), &DockStore::itemsChanged);
        takeSaves();

        // Returning false, with no itemsChanged and no save, is how the store reports that there
        // is nothing to import.
        EXPECT_FALSE(store().importFromSystemDock());
        EXPECT_EQ(store().items(), current);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(takeSaves(), 0);
    }
}

// On a desktop whose own panel or dock keeps favourites, they stand in for an empty system dock;
// the file manager, first already, is not taken twice.
TEST_F(DockImportTest, TheDesktopsFavoritesStandInForAnEmptySystemDock)
{
    const QString browser = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    const QString mail = QStringLiteral("/usr/share/applications/thunderbird.desktop");
    // The favourites include the file manager, which the import does not repeat after putting it
    // first.
    apps.favorites = {browser, fileManager, mail};
    const DockItem clock = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    store().setItems({DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/old.desktop"))), clock,
                      DockItem::make(DockItem::Kind::trash())});

    // No system dock lists are set before this import, so it takes the favourites instead.
    EXPECT_TRUE(store().importFromSystemDock());
    EXPECT_EQ(spell(store().items()),
              QStringList({"org.gnome.Nautilus.desktop", "firefox-esr.desktop", "thunderbird.desktop", "sep",
                           "widget:clock", "sep", "trash"}));
    EXPECT_TRUE(store().items().contains(clock));

    // The system dock's own layout, when there is one, is what an import takes.
    setSystemDock(QVariantList{tile(QStringLiteral("file:///usr/share/applications/gimp.desktop"))},
                  QVariantList());
    // The clock comes through this second import too, and the favourites are no longer used.
    EXPECT_TRUE(store().importFromSystemDock());
    EXPECT_EQ(spell(store().items()), QStringList({"org.gnome.Nautilus.desktop", "gimp.desktop", "sep",
                                                   "widget:clock", "sep", "trash"}));
}
