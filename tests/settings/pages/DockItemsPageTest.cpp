/*
 * Covers the dock items page. Items are added through tiles, an app picker or a scripted file
 * panel, then reordered by dragging rows, resized and removed. The fixture supplies a store,
 * scripted file panels, an app catalog, desktop favourites and a beep counter. The page is created
 * on first use by page() and shown in a window. Reading a launcher's name, checking that an app
 * still exists and vetting a chosen launcher or image run on workers, so those tests wait with
 * qWaitFor. After each change the tests compare the store with the items on disk. They also check
 * that a row stays the same widget when only its item changed.
 */
#include "settings/pages/items/DockItemsPage.h"
#include "dock/look/SliderRow.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "settings/blocks/ActionTile.h"
#include "settings/blocks/RemoveButton.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/blocks/layouts/ReorderableColumn.h"
#include "settings/pages/items/AppPicker.h"
#include "settings/pages/items/ItemRow.h"
#include "system/LauncherRefusals.h"

#include "SettingsPagesFixture.h"
#include "XTestClient.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class DockItemsPageTest : public test::SettingsPagesFixture {
protected:
    // An app's .desktop file in the test's own applications folder.
    QString writeApp(const QString& id, const QString& name)
    {
        // Writes a minimal launcher whose Name is the given name and whose Exec does nothing; the
        // returned path is what app items store.
        const QString folder = dataHome() + QStringLiteral("/applications");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n");
        return path;
    }

    QString makeFolder(const QString& name)
    {
        // Creates the directory under the fixture's home, parents included, and returns its path
        // without a trailing slash.
        const QString path = homePath() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    // Makes a fresh item, each with its own id, for every kind and replaces the store's whole
    // list.
    void setItems(const QList<DockItem::Kind>& kinds)
    {
        QList<DockItem> items;
        for (const DockItem::Kind& kind : kinds)
            items.append(DockItem::make(kind));
        store().setItems(items);
    }

    DockItemsPage& page()
    {
        // Created lazily, so a test can fill the store first and the page starts from that state.
        // A test that assigns m_page itself gets its own page back from here.
        if (!m_page) {
            m_page = std::make_unique<DockItemsPage>(pageContext());
            showWindow(*m_page, QSize(692, 1100));
        }
        return *m_page;
    }

    void TearDown() override
    {
        // Destroyed before the fixture's own teardown, since the page was built from the fixture's
        // context and store.
        m_page.reset();
        SettingsPagesFixture::TearDown();
    }

    // Runs what was queued (the file panel after "Other…") and deletes what was let go.
    static void runQueued()
    {
        // processEvents runs queued calls, such as the file panel opened after the picker closes.
        // Deferred deletes are not delivered by processEvents alone, so they are sent explicitly
        // to delete widgets released with deleteLater.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<DockItemsPage> m_page;
};

// Checks the static text and size helpers of ItemRow and DockItemsPage without building any
// widgets.
TEST(ItemRowTexts, NamesSubtitlesAndLabelsByKind)
{
    const struct {
        DockItem::Kind kind;
        QString name;
        QString subtitle;
        bool appGone = false;
    } cases[] = {
        {DockItem::Kind::folder(QStringLiteral("/home/u/Downloads"), StackSort::dateAdded),
         QStringLiteral("Downloads"), QStringLiteral("Folder Stack")},
        {DockItem::Kind::widget(WidgetKind::nextEvent), QStringLiteral("Next Event"),
         QStringLiteral("Widget")},
        {DockItem::Kind::spacer(30), QStringLiteral("Spacer"), QStringLiteral("Empty space")},
        {DockItem::Kind::separator(), QStringLiteral("Separator"), QStringLiteral("Line")},
        {DockItem::Kind::trash(), QStringLiteral("Trash"), QStringLiteral("Drop files to trash them")},
        {DockItem::Kind::app(QStringLiteral("/nowhere/gone.desktop")), QStringLiteral("gone"),
         QStringLiteral("App not found"), true},
        {DockItem::Kind::app(QStringLiteral("/apps/there.desktop")), QStringLiteral("there"),
         QStringLiteral("App")},
    };
    for (const auto& c : cases) {
        const DockItem item = DockItem::make(c.kind);
        EXPECT_EQ(ItemRow::displayName(item), c.name);
        // The middle argument is false for every case; appGone alone switches an app's subtitle to
        // "App not found".
        EXPECT_EQ(ItemRow::subtitle(item, false, c.appGone), c.subtitle);
    }

    DockItem resized = DockItem::make(DockItem::Kind::trash());
    // With no scale set the label is empty. A width set alone shows the height as 1.0, and a
    // height of 1.25 shows with one decimal as 1.2.
    EXPECT_EQ(ItemRow::resizeText(resized), QString());
    resized.widthScale = 1.5;
    EXPECT_EQ(ItemRow::resizeText(resized), QStringLiteral("1.5\u00D71.0"));
    resized.heightScale = 1.25;
    EXPECT_EQ(ItemRow::resizeText(resized), QStringLiteral("1.5\u00D71.2"));

    // Widths round to whole points, so 31.2 gives 31. NaN and a value as large as 1e300 show an em
    // dash instead of a number.
    EXPECT_EQ(ItemRow::widthLabel(31.2), QStringLiteral("31 pt"));
    EXPECT_EQ(ItemRow::widthLabel(4), QStringLiteral("4 pt"));
    EXPECT_EQ(ItemRow::widthLabel(160), QStringLiteral("160 pt"));
    EXPECT_EQ(ItemRow::widthLabel(std::nan("")), QStringLiteral("\u2014 pt"));
    EXPECT_EQ(ItemRow::widthLabel(1e300), QStringLiteral("\u2014 pt"));
    EXPECT_EQ(DockItemsPage::listHeight(10), 468);
    EXPECT_EQ(DockItemsPage::listHeight(1), 54);
}

// "Other…" pins by the rule of a drop: a launcher from a download, which a tap would refuse,
// is not pinned, and the user hears and is told why.
TEST_F(DockItemsPageTest, ALauncherFromADownloadChosenInThePanelIsNotPinned)
{
    // The trash alone, so a pinned launcher would make two items.
    setItems({DockItem::Kind::trash()});
    // A launcher under Downloads, which the page's vetting reports as notExecutable.
    const QString download = writeFile(QStringLiteral("Downloads/report.pdf.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=report.pdf\nExec=true\n");
    QList<RefusedLauncher> told;
    SettingsContext context = pageContext();
    // Collects whatever the page refuses, in place of what the real context would do with it.
    context.refuseLaunchers = [&](const QList<RefusedLauncher>& refused) { told += refused; };
    m_page = std::make_unique<DockItemsPage>(context);
    showWindow(*m_page, QSize(692, 1100));
    // The next file panel answers with the download, so the Other click below picks it without a
    // real dialog.
    panels.scriptOpen({QUrl::fromLocalFile(download)});
    // Tile 0 is Add App, which opens the picker first; Other is a button inside the picker.
    click(page().tile(0));
    ASSERT_NE(page().appPicker(), nullptr);
    click(page().appPicker()->otherButton());
    runQueued();

    // Vetting runs on a worker, so the refusal arrives later and is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().path, download);
    EXPECT_EQ(told.first().trust, platform::LauncherTrust::notExecutable);
    // One beep for the one refused launcher, and the store still holds only the trash.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(store().items().size(), 1);
}

TEST_F(DockItemsPageTest, AddAppThroughThePanelAndTheRowReadsItsName)
{
    setItems({DockItem::Kind::trash()});
    const QString app = writeApp(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    // Points the catalog at the folder that holds the new launcher.
    appCatalog.setFolder(QFileInfo(app).absolutePath());
    panels.scriptOpen({QUrl::fromLocalFile(app)});
    // "Add App" offers the installed apps; "Other…" takes a launcher from anywhere.
    click(page().tile(0));
    ASSERT_NE(page().appPicker(), nullptr);
    click(page().appPicker()->otherButton());
    runQueued();
    // Other closes the picker before the panel opens.
    EXPECT_EQ(page().appPicker(), nullptr);

    ASSERT_EQ(panels.openRequests().size(), 1);
    const auto& request = panels.openRequests().first();
    // The panel request allows several files, filters .desktop files and starts in the
    // applications folder.
    EXPECT_EQ(request.prompt, QStringLiteral("Add to Dock"));
    EXPECT_TRUE(request.allowsMultiple);
    EXPECT_EQ(request.nameFilters, QStringList{QStringLiteral("Applications (*.desktop)")});
    EXPECT_EQ(request.directory, DockItemsPage::applicationsFolder());

    // With no app pinned yet, the app goes to the end, once a worker has found it trusted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().items().size() == 2; }, 5000));
    ASSERT_EQ(store().items().size(), 2);
    const DockItem added = store().items().last();
    ASSERT_TRUE(added.kind.asApp());
    EXPECT_EQ(added.kind.asApp()->path, app);
    EXPECT_EQ(diskItems(), store().items());
    // Rows are looked up by item id.
    ItemRow* row = page().row(added.id);
    ASSERT_NE(row, nullptr);
    // The name comes when the launcher has been read, on a worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->nameLabel()->text() == QStringLiteral("Editor"); }, 10000))
        << row->nameLabel()->text().toStdString();
    // "App" is the plain subtitle for an app that exists and has no custom icon.
    EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("App"));
    EXPECT_EQ(row->iconButton()->toolTip(), QStringLiteral("Choose custom icon"));

    // A custom icon chosen through the icon button shows in the subtitle.
    const QString image = homePath() + QStringLiteral("/icon.png");
    // A real 16×16 PNG, so the worker that reads the chosen file finds a picture.
    QImage(16, 16, QImage::Format_ARGB32).save(image);
    panels.scriptOpen({QUrl::fromLocalFile(image)});
    click(row->iconButton());
    // The icon panel asks for a single file under its own prompt.
    EXPECT_EQ(panels.openRequests().last().prompt, QStringLiteral("Use as Icon"));
    EXPECT_FALSE(panels.openRequests().last().allowsMultiple);
    // Taken once a worker has read it and found it a picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().customIcons().contains(app); }, 10000));
    // With a custom icon stored for the launcher path, the subtitle adds it after a middle dot.
    EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("App \u00B7 custom icon"));

    // Whether the app is there is asked on a worker whenever the row shows it afresh.
    ASSERT_TRUE(QFile::remove(app));
    // The launcher is already deleted. Removing the custom icon changes the store, so the row is
    // shown afresh and asks again whether the app exists.
    store().removeCustomIcon(app);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return row->subtitleLabel()->text() == QStringLiteral("App not found"); }, 5000))
        << row->subtitleLabel()->text().toStdString();

    // A cancelled panel adds nothing.
    click(page().tile(0));
    click(page().appPicker()->otherButton());
    runQueued();
    // This is the third request, after the first Add App and the icon; the items stay at two.
    EXPECT_EQ(panels.openRequests().size(), 3);
    EXPECT_EQ(store().items().size(), 2);
}

// "Add App" lists the apps a menu shows by name (not by file name), sorted and searchable;
// the apps chosen before a search stay chosen, and an app already in the dock cannot be chosen.
TEST_F(DockItemsPageTest, AddAppOffersTheInstalledAppsByNameSortedAndSearchable)
{
    // Every launcher and catalog entry lives in one folder, so pathOf gives the same paths that
    // items store.
    appCatalog.setFolder(dataHome() + QStringLiteral("/applications"));
    const struct {
        const char* id;
        const char* name;
        bool hidden;
    } installed[] = {{"org.gnome.Terminal", "Terminal", false}, {"firefox-esr", "Firefox ESR", false},
                     {"org.example.Editor", "editor", false},   {"debian-xterm", "XTerm", false},
                     {"org.example.Helper", "Helper", true},    {"org.gnome.Nautilus", "Files", false}};
    for (const auto& app : installed) {
        writeApp(QString::fromLatin1(app.id), QString::fromLatin1(app.name));
        // Each launcher is also listed in the catalog; Helper is marked noDisplay and must not be
        // offered.
        appCatalog
            .add(QString::fromLatin1(app.id) + QStringLiteral(".desktop"), QString::fromLatin1(app.name))
            .noDisplay = app.hidden;
    }
    const QString files = appCatalog.pathOf(QStringLiteral("org.gnome.Nautilus.desktop"));
    // Files is already pinned, so its entry is listed but cannot be chosen.
    setItems({DockItem::Kind::app(files), DockItem::Kind::trash()});

    click(page().tile(0));
    AppPicker* picker = page().appPicker();
    ASSERT_TRUE(picker && picker->isVisible());
    // Opening the picker by itself asks for no file panel.
    EXPECT_TRUE(panels.openRequests().isEmpty());
    // Sorted by name regardless of case, so "editor" comes before "Files"; Helper is left out.
    EXPECT_EQ(picker->shownNames(), (QStringList{"editor", "Files", "Firefox ESR", "Terminal", "XTerm"}));
    QListView* list = picker->list();
    // Indexes into the currently filtered list, so the result changes with each search.
    const auto rowOf = [picker](const QString& name) { return int(picker->shownNames().indexOf(name)); };
    // Each row shows the app's icon; the app already in the dock cannot be chosen.
    EXPECT_FALSE(list->model()->index(rowOf("Terminal"), 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Files is greyed out, and nothing is chosen yet, so Add stays disabled.
    EXPECT_FALSE(list->model()->flags(list->model()->index(rowOf("Files"), 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(picker->addButton()->isEnabled());

    // Clicks the centre of a row in the view, as a user would.
    const auto clickRow = [list](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // Matching ignores case and can hit anywhere in the name: "TER" matches Terminal and XTerm,
    // and row 0 is Terminal.
    QTest::keyClicks(picker->searchField(), QStringLiteral("TER"));
    EXPECT_EQ(picker->shownNames(), (QStringList{"Terminal", "XTerm"}));
    clickRow(0);
    picker->searchField()->clear();
    // Each word must match, so "fire" and "esr" together leave only Firefox ESR.
    QTest::keyClicks(picker->searchField(), QStringLiteral("fire esr"));
    EXPECT_EQ(picker->shownNames(), QStringList{"Firefox ESR"});
    clickRow(0);
    // The field was not cleared, so this gives "fire esrzzz", which matches nothing and shows the
    // empty label.
    QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(picker->shownNames().isEmpty());
    EXPECT_TRUE(picker->emptyLabel()->isVisible());
    picker->searchField()->clear();
    // Choices made under two different searches are both still held. They are listed in name
    // order, not in the order they were clicked.
    EXPECT_EQ(picker->chosenPaths(),
              (QStringList{appCatalog.pathOf(QStringLiteral("firefox-esr.desktop")),
                           appCatalog.pathOf(QStringLiteral("org.gnome.Terminal.desktop"))}));
    ASSERT_TRUE(picker->addButton()->isEnabled());
    saveScreenshot(*picker, QStringLiteral("settings-add-app.png"));

    // Add closes the picker, and runQueued deletes it so appPicker() returns null.
    click(picker->addButton());
    runQueued();
    EXPECT_EQ(page().appPicker(), nullptr);
    QStringList paths;
    for (const DockItem& item : store().items()) {
        if (const auto* app = item.kind.asApp())
            paths << app->path.section(QLatin1Char('/'), -1);
    }
    // Only app paths are collected: Files first, then the two chosen apps in the picker's order.
    EXPECT_EQ(paths, (QStringList{"org.gnome.Nautilus.desktop", "firefox-esr.desktop",
                                  "org.gnome.Terminal.desktop"}));
    EXPECT_EQ(diskItems(), store().items());
}

// The catalog may still be reading the applications folders when the picker opens: the apps
// show up in it as they arrive.
TEST_F(DockItemsPageTest, AddAppFollowsACatalogThatArrivesLater)
{
    // The fixture's catalog is empty at this point.
    click(page().tile(0));
    AppPicker* picker = page().appPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->shownNames().isEmpty());
    ASSERT_TRUE(picker->emptyLabel()->isVisible());
    // The empty text points the user to the Other button.
    EXPECT_TRUE(picker->emptyLabel()->text().contains(QStringLiteral("Other")));

    appCatalog.add(QStringLiteral("org.gnome.Calculator.desktop"), QStringLiteral("Calculator"));
    appCatalog.add(QStringLiteral("org.gnome.Calendar.desktop"), QStringLiteral("Calendar"));
    // The picker refreshes on the catalog's change announcement, not when entries are merely
    // added.
    appCatalog.announceChange();
    EXPECT_EQ(picker->shownNames(), (QStringList{"Calculator", "Calendar"}));
    EXPECT_FALSE(picker->emptyLabel()->isVisible());
    // Closes the picker as a cancel.
    picker->reject();
}

// "Import from Dock" with nothing to import keeps every item and says so; the desktop's
// favourite apps are taken when its own dock's layout is empty.
TEST_F(DockItemsPageTest, ImportWithNothingToImportKeepsTheDockAndSaysSo)
{
    // Four items of different kinds; no desktop favourites are set yet.
    setItems({DockItem::Kind::app(writeApp(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"))),
              DockItem::Kind::widget(WidgetKind::clock), DockItem::Kind::spacer(20),
              DockItem::Kind::trash()});
    const QList<DockItem> before = store().items();
    takeSaves();
    // Tile 5 is Import from Dock.
    ActionTile* import = page().tile(5);
    ASSERT_EQ(import->text(), QStringLiteral("Import from Dock"));
    EXPECT_FALSE(page().importNote()->isVisible());

    click(import);
    EXPECT_EQ(store().items(), before);
    // No save happens, and all four rows remain.
    EXPECT_EQ(takeSaves(), 0);
    ASSERT_TRUE(page().importNote()->isVisible());
    EXPECT_TRUE(page().importNote()->text().startsWith(QStringLiteral("Nothing to import")));
    EXPECT_EQ(page().rows().size(), 4);

    // A favourite now exists, so the second import has something to take.
    apps.favorites = {writeApp(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"))};
    click(import);
    EXPECT_FALSE(page().importNote()->isVisible());
    QStringList kinds;
    // Reduces each item to its launcher's file name, or to widget, trash or other for the rest.
    for (const DockItem& item : store().items())
        kinds << (item.kind.asApp()      ? item.kind.asApp()->path.section(QLatin1Char('/'), -1)
                  : item.kind.asWidget() ? QStringLiteral("widget")
                  : item.kind.isTrash()  ? QStringLiteral("trash")
                                         : QStringLiteral("other"));
    // Editor is gone and Terminal leads; the clock widget and the trash remain.
    EXPECT_EQ(kinds, (QStringList{"org.gnome.Terminal.desktop", "other", "widget", "other", "trash"}));
}

TEST_F(DockItemsPageTest, FolderTileAndTheFolderSortPicker)
{
    setItems({DockItem::Kind::trash()});
    const QString folder = makeFolder(QStringLiteral("Projects"));
    // The trailing slash checks that the folder is still named after its last component.
    panels.scriptOpen({QUrl::fromLocalFile(folder + QLatin1Char('/'))});
    // Tile 1 opens a directory panel.
    click(page().tile(1));
    ASSERT_TRUE(panels.openRequests().last().choosesDirectories);
    ASSERT_EQ(store().items().size(), 2);
    // The folder is added at the front, before the trash.
    const DockItem added = store().items().first();
    ASSERT_TRUE(added.kind.asFolder());

    ItemRow* row = page().row(added.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Projects"));
    QComboBox* sort = row->sortPicker();
    ASSERT_NE(sort, nullptr);
    // A new folder stack sorts by date added; Down picks the next sort, Name.
    EXPECT_EQ(sort->currentText(), QStringLiteral("Date Added"));
    sort->setFocus();
    QTest::keyClick(sort, Qt::Key_Down);
    EXPECT_EQ(store().item(added.id)->kind.asFolder()->sort, StackSort::name);
    // Changing the sort keeps the folder's path and the same row widget.
    EXPECT_EQ(store().item(added.id)->kind.asFolder()->path, added.kind.asFolder()->path);
    EXPECT_EQ(diskItems(), store().items());
    EXPECT_EQ(page().row(added.id), row);
    EXPECT_EQ(sort->currentText(), QStringLiteral("Name"));
}

TEST_F(DockItemsPageTest, DraggingTheFirstRowBelowTheThirdMovesIt)
{
    // Four items, so the first can move past the third with a row still after it.
    setItems({DockItem::Kind::separator(), DockItem::Kind::spacer(20), DockItem::Kind::trash(),
              DockItem::Kind::widget(WidgetKind::clock)});
    const QList<DockItem> before = store().items();
    ReorderableColumn* list = page().list();
    ItemRow* first = page().row(before[0].id);
    ItemRow* third = page().row(before[2].id);
    ASSERT_TRUE(first && third);

    // Grab the row by its background (the margin left of the handle); as the pointer is grabbed
    // by the pressed row, every move and the release go to that row.
    const QPoint grab(3, first->height() / 2);
    // x = 3 lies in the row's margin left of the handle. The drop point is 4 px above the third
    // row's bottom, mapped into the first row's coordinates, because the pressed row receives
    // every move.
    const QPoint drop = first->mapFromGlobal(third->mapToGlobal(QPoint(3, third->height() - 4)));
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    // Six moves at equal fractions of the way, so the pointer crosses the drag threshold
    // gradually.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(first, grab + (drop - grab) * step / 6);
    EXPECT_TRUE(list->isDragging());
    QTest::mouseRelease(first, Qt::LeftButton, {}, drop);

    const QList<DockItem>& after = store().items();
    ASSERT_EQ(after.size(), 4);
    // The expected order is 1, 2, 0, 3: the first item now sits after the third.
    EXPECT_EQ(after[0].id, before[1].id);
    EXPECT_EQ(after[1].id, before[2].id);
    EXPECT_EQ(after[2].id, before[0].id);
    EXPECT_EQ(after[3].id, before[3].id);
    EXPECT_EQ(diskItems(), store().items());
    // The rows follow in the list, the same widgets as before.
    EXPECT_EQ(page().rows().at(2), first);
}

TEST_F(DockItemsPageTest, SpacerSliderSavesEachStepAndTheRowSurvivesItsOwnDrag)
{
    // A width with a fraction, to check that the label rounds.
    setItems({DockItem::Kind::spacer(31.2)});
    const QUuid id = store().items().first().id;
    ItemRow* row = page().row(id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacerLabel()->text(), QStringLiteral("31 pt"));
    // Spacers have no resize button.
    EXPECT_EQ(row->resizeButton(), nullptr);
    QSlider* slider = row->spacerSlider();

    // A real drag of the handle to the far right: every move saves, the row stays put.
    const QPoint handle(slider->width() * (31.2 - 4) / 156, slider->height() / 2);
    // The slider runs from 4 to 160, a span of 156, so 31.2 sits at (31.2 − 4) / 156, about 0.17
    // of its width.
    takeSaves();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // Steps of 10 px until 40 px past the right end, checking at each step that the row widget is
    // unchanged.
    for (int x = handle.x() + 10; x < slider->width() + 40; x += 10) {
        QTest::mouseMove(slider, QPoint(x, slider->height() / 2));
        EXPECT_EQ(page().row(id), row);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, slider->height() / 2));
    // More than three saves shows that the value is written on each move, not only on release.
    EXPECT_GT(takeSaves(), 3);
    EXPECT_EQ(store().item(id)->kind.asSpacer()->width, 160);
    EXPECT_EQ(row->spacerLabel()->text(), QStringLiteral("160 pt"));
    EXPECT_EQ(diskItems(), store().items());

    slider->setFocus();
    // Home goes to the minimum width of 4.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(store().item(id)->kind.asSpacer()->width, 4);
    EXPECT_EQ(row->spacerLabel()->text(), QStringLiteral("4 pt"));
}

TEST_F(DockItemsPageTest, RemoveButtonTurnsRedOverTheRowAndRemovesTheItem)
{
    setItems({DockItem::Kind::separator(), DockItem::Kind::trash()});
    // Tile 2 adds the trash, and its text shows whether a trash is already in the dock.
    EXPECT_EQ(page().tile(2)->text(), QStringLiteral("Trash Added"));
    const QUuid trash = store().items().last().id;
    ItemRow* row = page().row(trash);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->resizeButton(), nullptr);
    EXPECT_EQ(row->removeButton()->toolTip(), QStringLiteral("Remove"));
    EXPECT_FALSE(row->removeButton()->isAlert());
    // Hovering anywhere over the row, here its name, gives the remove button its alert look; the
    // check is polled.
    QTest::mouseMove(row, row->nameLabel()->geometry().center());
    ASSERT_TRUE(test::waitUntil([&] { return row->removeButton()->isAlert(); }, 2000));

    click(row->removeButton());
    EXPECT_FALSE(store().hasTrash());
    EXPECT_EQ(diskItems(), store().items());
    EXPECT_EQ(page().tile(2)->text(), QStringLiteral("Trash"));
    // With one item left, the list shrinks to the one-row height.
    EXPECT_EQ(page().list()->height(), DockItemsPage::listHeight(1));

    click(page().tile(2));
    EXPECT_TRUE(store().hasTrash());
    EXPECT_EQ(page().tile(2)->text(), QStringLiteral("Trash Added"));
}

TEST_F(DockItemsPageTest, EmptyDockShowsOnlyTheSentenceAndTilesAddSpacersAndSeparators)
{
    // An empty list shows only the sentence, with the list and caption hidden.
    store().setItems({});
    EXPECT_TRUE(page().emptyLabel()->isVisible());
    EXPECT_FALSE(page().list()->isVisible());
    EXPECT_FALSE(page().caption()->isVisible());

    DockSettings settings = store().settings();
    // Fixes the icon size for the spacer width checked below.
    settings.iconSize = 52;
    store().setSettings(settings);
    // Tile 3 adds a spacer, which the test expects to be 31.2 wide at icon size 52.
    click(page().tile(3));
    ASSERT_EQ(store().items().size(), 1);
    EXPECT_NEAR(store().items().first().kind.asSpacer()->width, 31.2, 1e-9);
    EXPECT_FALSE(page().emptyLabel()->isVisible());
    EXPECT_TRUE(page().list()->isVisible());
    EXPECT_TRUE(page().caption()->isVisible());
    // Tile 4 appends a separator.
    click(page().tile(4));
    EXPECT_TRUE(store().items().last().kind.isSeparator());
    EXPECT_EQ(diskItems(), store().items());
}

TEST_F(DockItemsPageTest, RunningAppsSwitchIsSaved)
{
    // Flips whatever value is stored, so the test does not depend on the default.
    const bool before = store().settings().showRunningApps;
    ToggleRow* running = page().runningAppsRow();
    click(running->toggle());
    EXPECT_EQ(store().settings().showRunningApps, !before);
    // diskSettings reads the saved settings, so this checks the save.
    EXPECT_EQ(diskSettings().showRunningApps, !before);
}

TEST_F(DockItemsPageTest, ResizeLabelShowsTheScalesAndOpensTheSizePopover)
{
    setItems({DockItem::Kind::widget(WidgetKind::cpu)});
    const QUuid id = store().items().first().id;
    ItemRow* row = page().row(id);
    // With no scale set, the button text is empty and the "resized" property is false.
    EXPECT_TRUE(row->resizeButton()->text().isEmpty());
    EXPECT_FALSE(row->resizeButton()->property("resized").toBool());
    // Width 1.5 with the height left unset; the row updates in place.
    store().setItemSize(id, 1.5, std::nullopt);
    EXPECT_EQ(page().row(id), row);
    EXPECT_EQ(row->resizeButton()->text(), QStringLiteral("1.5\u00D71.0"));
    EXPECT_TRUE(row->resizeButton()->property("resized").toBool());

    click(row->resizeButton());
    ASSERT_TRUE(row->showsSize());
    auto* editor = row->popover()->findChild<ItemSizeEditor*>();
    ASSERT_NE(editor, nullptr);
    // A size change from inside keeps the row and its popover, and shows on the button.
    QSlider* height = editor->heightRow()->slider();
    height->setFocus();
    // Home sets the height to the editor's minimum scale.
    QTest::keyClick(height, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(store().item(id)->heightScale.value_or(0), ItemSizeEditor::minimumScale);
    // A change made inside the popover updates the store but keeps the row and its popover open.
    EXPECT_EQ(page().row(id), row);
    EXPECT_TRUE(row->showsSize());
    EXPECT_EQ(row->resizeButton()->text(), ItemRow::resizeText(*store().item(id)));
    EXPECT_EQ(diskItems(), store().items());
    row->popover()->close();
    // Closing is polled, since the popover may go away after close() returns.
    ASSERT_TRUE(test::waitUntil([&] { return !row->showsSize(); }, 2000));
}

TEST_F(DockItemsPageTest, ScreenshotWithOneItemOfEveryKind)
{
    const QString app = writeApp(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    DockItem wide = DockItem::make(DockItem::Kind::widget(WidgetKind::weather));
    wide.widthScale = 1.5;
    // One item of every kind, with a widened widget so its resize label is filled.
    QList<DockItem> items{
        DockItem::make(DockItem::Kind::app(app)),
        DockItem::make(DockItem::Kind::separator()),
        wide,
        DockItem::make(DockItem::Kind::spacer(31.2)),
        DockItem::make(DockItem::Kind::folder(makeFolder(QStringLiteral("Downloads")), StackSort::dateAdded)),
        DockItem::make(DockItem::Kind::trash())};
    store().setItems(items);
    // A separate dark window with 28 px margins holds a second DockItemsPage as a child, in place
    // of page(), for the screenshot.
    QWidget window;
    SettingsStyle::applyDark(window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* content = new DockItemsPage(pageContext(), &window);
    layout->addWidget(content);
    showWindow(window, QSize(692, 900));
    // One row per item.
    EXPECT_EQ(content->rows().size(), 6);
    saveScreenshot(window, QStringLiteral("settings-dock-items-page.png"));
}

} // namespace
