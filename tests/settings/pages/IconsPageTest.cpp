/*
 * Exercises the icons settings page: the corner-shape presets and roundness slider, per-app custom
 * icons set by drop, click or restore, and the choice of icon-pack folder. Pages are opened
 * through a PageHost member. pinApps rewrites the store's item list, and the page builds one cell
 * per pinned app. Each action is checked against the in-memory store, the values saved on disk and
 * the copies in the data home's icon folder. Rejected input is counted through the fixture's
 * beeps, and file panels are scripted through its panels object.
 */
#include "settings/pages/icons/IconsPage.h"
#include "dock/icons/IconCache.h"
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "settings/blocks/ChoiceTile.h"
#include "settings/blocks/ChoiceTileRow.h"
#include "settings/blocks/ElidedLabel.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/pages/icons/CustomIconCell.h"
#include "settings/pages/icons/IconShapePicker.h"

#include "DiskDefaults.h"
#include "PageHost.h"
#include "PictureWait.h"
#include "SettingsFixture.h"
#include "XTestClient.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class IconsPageTest : public test::SettingsFixture {
protected:
    // Opens the page in the host with the fixture's context. The host keeps the page, so the
    // returned reference stays valid until m_host is replaced.
    IconsPage& open() { return m_host.open<IconsPage>(context()); }

    // Replaces every item with a separator, then one app entry per path in order, then the trash.
    // The tests show that the first path becomes the shape picker's sample app.
    void pinApps(const QStringList& paths)
    {
        store().mutateItems([&](QList<DockItem>& items) {
            items.clear();
            items.append(DockItem::make(DockItem::Kind::separator()));
            for (const QString& path : paths)
                items.append(DockItem::make(DockItem::Kind::app(path)));
            items.append(DockItem::make(DockItem::Kind::trash()));
        });
    }

    // Writes a solid red 32 by 32 PNG under the home's pictures folder, creating the folder first,
    // and returns its path. The red is what the tile test later looks for in the miniature.
    QString fixturePng()
    {
        const QString path = homePath() + QStringLiteral("/pictures/icon.png");
        QDir().mkpath(QFileInfo(path).path());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A drop of `urls` on the cell, as the window system delivers it; true when accepted.
    static bool drop(QWidget* target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The drop is only sent if the enter event was accepted, so a cell that refuses at enter
        // time makes this return false without ever seeing a drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropEvent);
        return dropEvent.isAccepted();
    }

    QVariantMap customIconsOnDisk()
    {
        return test::valueOnDisk(defaults(), DockStore::customIconsKey).toMap();
    }

    // Counts files and folders alike, so a refused folder drop that had been copied would still be
    // counted.
    int copiesInIconFolder() const
    {
        return int(QDir(dataHome() + QStringLiteral("/Orvik/Icons"))
                       .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }

    test::PageHost m_host;
};

} // namespace

TEST_F(IconsPageTest, ShapePresetsAreSelectedWithinAHundredthAndTheSliderShowsPercent)
{
    // The store is created and its pending saves are drained before the page opens. The zero count
    // afterwards therefore shows that building the page writes nothing.
    store();
    takeSaves();
    IconsPage& page = open();
    EXPECT_EQ(takeSaves(), 0);
    IconShapePicker* picker = page.shapePicker();
    EXPECT_TRUE(picker->sampleApp().isEmpty());
    EXPECT_EQ(picker->roundnessSlider()->valueText(), QStringLiteral("50%"));
    EXPECT_EQ(picker->presetTiles()->selectedIndex(), 0);

    struct Case {
        double fraction;
        int selected;
        const char* label;
    };
    // A tile is expected to be selected only when the fraction lies within 0.01 of its preset. For
    // example, 0.295 is 0.005 from 0.3 and selects tile 1, while 0.289 is 0.011 away and selects
    // none (-1). The label is expected to round halves up: 0.125 reads 13% and 0.005 reads 1%.
    for (const Case& c :
         {Case{0.3, 1, "30%"}, Case{0.295, 1, "30%"}, Case{0.289, -1, "29%"}, Case{0.15, 2, "15%"},
          Case{0.005, 3, "1%"}, Case{0.0, 3, "0%"}, Case{0.125, -1, "13%"}}) {
        store().mutateSettings([&](DockSettings& s) { s.iconCornerFraction = c.fraction; });
        EXPECT_EQ(picker->presetTiles()->selectedIndex(), c.selected) << c.fraction;
        EXPECT_EQ(picker->roundnessSlider()->valueText(), QString::fromLatin1(c.label)) << c.fraction;
    }

    QTest::mouseClick(picker->presetTiles()->tiles().at(1), Qt::LeftButton);
    EXPECT_EQ(store().settings().iconCornerFraction, 0.3);
    EXPECT_EQ(
        test::jsonOnDisk(defaults(), DockStore::settingsKey)[QStringLiteral("iconCornerFraction")].toDouble(),
        0.3);

    // Off hides the tiles and the slider and keeps the fraction.
    QTest::mouseClick(picker->shapeToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(store().settings().customIconShape);
    EXPECT_FALSE(picker->presetTiles()->isVisible());
    EXPECT_FALSE(picker->roundnessSlider()->isVisible());
    // Turning the shape back on brings back 0.3 and tile 1, so switching it off must not overwrite
    // iconCornerFraction.
    QTest::mouseClick(picker->shapeToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(picker->presetTiles()->isVisible());
    EXPECT_EQ(store().settings().iconCornerFraction, 0.3);
    EXPECT_EQ(picker->presetTiles()->selectedIndex(), 1);
}

// The shape tiles show the first app's icon: a custom icon set or restored shows in them at
// once, without opening the page again.
TEST_F(IconsPageTest, ShapeTilesFollowTheSampleAppsCustomIcon)
{
    // Unlike the next test, the sample app here is a desktop file actually written under the
    // fixture's home.
    const QString app = writeFile(QStringLiteral("apps/editor.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    pinApps({app});
    // An icon cache that reads the store's custom icons and, as the program's shared one is,
    // is emptied when they change.
    IconCache::Sources sources;
    sources.customIcons = [this] { return store().customIcons(); };
    sources.iconPackPath = [this] { return store().iconPackPath(); };
    IconCache storeIcons(sources);
    // The invalidator clears this local cache whenever the store's custom icons change, which is
    // what lets the tiles redraw without reopening the page. It is reset to empty at the end
    // because the cache is a local of this test.
    store().setIconCachesInvalidator([&storeIcons] { storeIcons.clear(); });
    SettingsContext withStoreIcons = context();
    withStoreIcons.icons = &storeIcons;
    IconsPage& page = m_host.open<IconsPage>(withStoreIcons);
    IconShapePicker* picker = page.shapePicker();
    ASSERT_EQ(picker->sampleApp(), app);
    ChoiceTile* tile = picker->presetTiles()->tiles().at(3); // "Square": the image fills its frame

    // Counts paint events that reach the tile and lets each one through by returning false.
    // Resetting the count before a store change lets the test wait for the repaint that change
    // causes.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    tile->installEventFilter(&counter);
    const auto middle = [tile] {
        return tile->grab().toImage().pixelColor(tile->miniatureFrame().center().toPoint());
    };
    // Pictures are read on workers: each shows once it has come.
    const auto settled = [&] {
        return test::waitForPictures([&storeIcons] { return storeIcons.isLoading(); });
    };
    // The first grab only starts loading the sample icon. The colour is read again once loading
    // has settled, which gives the themed baseline.
    middle();
    ASSERT_TRUE(settled());
    const QColor themed = middle();

    counter.paints = 0;
    // Setting a red custom icon must cause a repaint by itself. After loading settles, the centre
    // of the miniature should be strongly red: red above 200 and green below 60.
    store().setCustomIcon(app, QUrl::fromLocalFile(fixturePng()));
    ASSERT_TRUE(test::waitUntil([&] { return counter.paints > 0; }, 2000));
    ASSERT_TRUE(settled());
    const QColor custom = middle();
    EXPECT_GT(custom.red(), 200);
    EXPECT_LT(custom.green(), 60);

    counter.paints = 0;
    // Removing the custom icon must bring back exactly the baseline colour.
    store().removeCustomIcon(app);
    ASSERT_TRUE(test::waitUntil([&] { return counter.paints > 0; }, 2000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(middle(), themed);
    // The page goes before the cache it draws from.
    m_host = test::PageHost();
    store().setIconCachesInvalidator({});
}

TEST_F(IconsPageTest, CustomIconsAreTakenOnlyFromReadableLocalImageFiles)
{
    // These paths need not exist. The page builds one cell per pinned app from the store alone;
    // the separator and trash get none, which gives two cells.
    const QString app = QStringLiteral("/usr/share/applications/org.example.Editor.desktop");
    pinApps({app, QStringLiteral("/usr/share/applications/other.desktop")});
    IconsPage& page = open();
    ASSERT_EQ(page.cells().size(), 2);
    EXPECT_EQ(page.shapePicker()->sampleApp(), app);
    CustomIconCell* cell = page.cell(app);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->restoreButton()->isVisible());
    EXPECT_EQ(cell->toolTip(), QStringLiteral("Click, or drag an image onto it"));

    // Dropped, and refused once read, with a beep: a folder, a file that is no image, a remote
    // address, a missing file. A drop of nothing is no drop.
    const QString folder = homePath() + QStringLiteral("/pictures/folder.png");
    // The folder has a .png name and holds a subfolder, and the text file also has a .png name, so
    // only what each one actually is can get it refused.
    QDir().mkpath(folder + QStringLiteral("/inner"));
    const QString text = writeFile(QStringLiteral("pictures/notes.png"), "just some text");
    for (const QUrl& url : {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(text),
                            QUrl(QStringLiteral("https://example.com/icon.png")),
                            QUrl::fromLocalFile(homePath() + QStringLiteral("/missing.png"))}) {
        // Each drop is accepted as an event but refused after reading, which shows as exactly one
        // more beep. The wait allows up to ten seconds because the refusal arrives later.
        const int before = beeps;
        EXPECT_TRUE(drop(cell, {url})) << url.toString().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == before + 1; }, 10000))
            << url.toString().toStdString();
    }
    // An empty URL list is refused at the enter event. None of the refused drops may leave an icon
    // in the store or a copy in the icon folder.
    EXPECT_FALSE(drop(cell, {}));
    EXPECT_TRUE(store().customIcons().isEmpty());
    EXPECT_EQ(copiesInIconFolder(), 0);

    // A PNG dropped with others: the first one is taken, copied into the icon folder.
    const QString png = fixturePng();
    // Only the first URL counts. The stored value is a copy inside the data home's icon folder,
    // not the dropped file's own path, and the saved map holds the same copy path.
    EXPECT_TRUE(drop(cell, {QUrl::fromLocalFile(png), QUrl::fromLocalFile(text)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().customIcons().contains(app); }, 10000));
    const QString copy = store().customIcons().value(app);
    EXPECT_TRUE(copy.startsWith(dataHome() + QStringLiteral("/Orvik/Icons/")));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(customIconsOnDisk().value(app).toString(), copy);
    EXPECT_TRUE(cell->hasCustom());
    EXPECT_TRUE(cell->restoreButton()->isVisible());
    EXPECT_EQ(page.cell(app), cell); // kept, not rebuilt

    // Restore removes the entry from both the store and the saved map and hides the button again.
    QTest::mouseClick(cell->restoreButton(), Qt::LeftButton);
    EXPECT_FALSE(store().customIcons().contains(app));
    EXPECT_FALSE(customIconsOnDisk().contains(app));
    EXPECT_FALSE(cell->restoreButton()->isVisible());

    // A click opens the image panel; a cancelled panel changes nothing, a chosen image is taken.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    // With no scripted answer the panel acts as cancelled: there is one open request, for files
    // rather than folders, and no icon is set.
    ASSERT_EQ(panels.openRequests().size(), 1);
    EXPECT_EQ(panels.openRequests().at(0).prompt, QStringLiteral("Use as Icon"));
    EXPECT_FALSE(panels.openRequests().at(0).choosesDirectories);
    EXPECT_TRUE(store().customIcons().isEmpty());
    // A folder chosen in the panel goes through the same checks as a dropped one and beeps. A
    // chosen PNG is taken.
    panels.scriptOpen({QUrl::fromLocalFile(folder)});
    const int before = beeps;
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == before + 1; }, 10000));
    EXPECT_TRUE(store().customIcons().isEmpty());
    panels.scriptOpen({QUrl::fromLocalFile(png)});
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().customIcons().contains(app); }, 10000));
    saveScreenshot(m_host.settledPage(), QStringLiteral("icons-page.png"));
}

TEST_F(IconsPageTest, TheIconPackFolderIsChosenShownUnderHomeAndRemoved)
{
    IconsPage& page = open();
    // No apps are pinned in this test, so the page has no cells.
    EXPECT_TRUE(page.cells().isEmpty());
    EXPECT_EQ(page.packPathLabel()->fullText(), QStringLiteral("No pack selected"));
    EXPECT_FALSE(page.removePackButton()->isVisible());

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("IconsPage.chooseFolderButton")),
                      Qt::LeftButton);
    ASSERT_EQ(panels.openRequests().size(), 1);
    EXPECT_TRUE(panels.openRequests().at(0).choosesDirectories);
    EXPECT_EQ(panels.openRequests().at(0).prompt, QStringLiteral("Use as Icon Pack"));
    // A click with nothing scripted leaves the pack path unset.
    EXPECT_FALSE(store().iconPackPath());

    // The trailing slash must be cleaned away before the path is stored. The label's full text
    // shortens the home folder to ~ and keeps the long folder name whole, however it is elided on
    // screen.
    const QString pack = QDir::homePath() + QStringLiteral("/packs/a very long folder name for icon packs/");
    panels.scriptOpen({QUrl::fromLocalFile(pack)});
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("IconsPage.chooseFolderButton")),
                      Qt::LeftButton);
    EXPECT_EQ(store().iconPackPath(), QDir::cleanPath(pack));
    EXPECT_EQ(test::valueOnDisk(defaults(), DockStore::iconPackKey).toString(), QDir::cleanPath(pack));
    EXPECT_EQ(page.packPathLabel()->fullText(),
              QStringLiteral("~/packs/a very long folder name for icon packs"));
    EXPECT_TRUE(page.removePackButton()->isVisible());

    // Removing the pack clears the stored path and resets the label to its empty text.
    QTest::mouseClick(page.removePackButton(), Qt::LeftButton);
    EXPECT_FALSE(store().iconPackPath());
    EXPECT_EQ(page.packPathLabel()->fullText(), QStringLiteral("No pack selected"));
}

// The card's example files are ones the icon pack really serves: named after GNOME Calculator's
// desktop id (org.gnome.Calculator.desktop) and its name (Calculator), in a format it reads.
TEST(IconsPageHint, TheIconPacksExampleFilesAreNamesTheMatcherTries)
{
    // The matcher's candidate names for this desktop id and display name are the reference that
    // every example in the hint is checked against.
    const QStringList names = IconCache::iconPackCandidates(QStringLiteral("org.gnome.Calculator.desktop"),
                                                            QStringLiteral("Calculator"));
    // Matches a double-quoted name and splits it at its last dot into a stem and a lowercase
    // extension. For example, a quoted a.b.png gives the stem a.b and the extension png.
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\\.([a-z]+)\""));
    QStringList examples;
    for (auto it = quoted.globalMatch(IconsPage::iconPackHint()); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        examples << match.captured(1);
        // Each quoted example must use an extension the icon pack reads.
        EXPECT_TRUE(IconCache::iconPackExtensions().contains(match.captured(2)))
            << match.captured(0).toStdString();
    }
    // The hint must give exactly these two examples, in this order, and each must be one of the
    // candidates.
    EXPECT_EQ(examples, (QStringList{QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator")}));
    for (const QString& example : std::as_const(examples))
        EXPECT_TRUE(names.contains(example)) << example.toStdString();
}
