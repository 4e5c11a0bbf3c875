/*
 * Tests the themes settings page: preset cards, the "Surprise Me" card, saving the current look
 * under a typed or proposed name, and saved-theme cards with their Apply, Export, Import and
 * Delete actions. Each TEST_F opens the page through m_host and clicks cards or triggers menu
 * items by text. It then compares the store's settings and saved themes, and the page's last-theme
 * key, against what the defaults file holds. Export and import go through the scripted panels and
 * run in workers, so those steps poll the disk with qWaitFor.
 */
#include "settings/pages/themes/ThemesPage.h"
#include "model/DockStore.h"
#include "model/ThemeLook.h"
#include "model/UuidText.h"
#include "settings/pages/themes/ThemeCard.h"

#include "DiskDefaults.h"
#include "PageHost.h"
#include "SettingsFixture.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class ThemesPageTest : public test::SettingsFixture {
protected:
    ThemesPage& open() { return m_host.open<ThemesPage>(context()); }

    // Reads the page's last-theme key from the defaults file as text. An empty result means no
    // card is remembered.
    QString lastThemeOnDisk() { return test::valueOnDisk(defaults(), ThemesPage::lastThemeKey).toString(); }

    QList<DockTheme> themesOnDisk()
    {
        return DockTheme::listFromJson(test::jsonOnDisk(defaults(), DockStore::themesKey)).valueOr({});
    }

    // Passing nullopt keeps the proposed name. Any other value replaces it by insert, which,
    // unlike key clicks, can carry a tab.
    void saveLook(ThemesPage& page, const std::optional<QString>& typed)
    {
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("ThemesPage.saveCurrentLookButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(page.nameDialog() && page.nameDialog()->isVisible());
        if (typed) {
            // A tab cannot be typed into a line edit (it moves the focus); it can be pasted.
            page.nameField()->clear();
            page.nameField()->insert(*typed);
        }
        QTest::mouseClick(
            page.nameDialog()->findChild<QPushButton*>(QStringLiteral("ThemesPage.nameSaveButton")),
            Qt::LeftButton);
        EXPECT_FALSE(page.nameDialog()->isVisible());
    }

    // Closes the menu after triggering the item. A missing item is recorded as a non-fatal
    // failure, so the test carries on.
    static void trigger(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    test::PageHost m_host;
};

} // namespace

TEST_F(ThemesPageTest, PresetsApplyTheirLookOnlyAndAreRememberedAsChosen)
{
    DockSettings mine;
    // These values differ from the defaults, so the check below can tell which fields a preset
    // overwrote.
    mine.iconSize = 70;
    mine.cornerRadius = 30;
    mine.indicatorStyle = IndicatorStyle::glow;
    mine.gradientEnd = {0.9, 0.1, 0.1, 1};
    mine.backgroundStyle = BackgroundStyle::glass;
    mine.tint = {0.5, 0.5, 0.5, 0.5};
    mine.borderWidth = 3;
    store().setSettings(mine);
    // Six pinned apps: the miniatures show the first four.
    store().mutateItems([](QList<DockItem>& items) {
        items.clear();
        for (int i = 0; i < 6; ++i)
            items.append(DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/app%1.desktop").arg(i))));
    });

    ThemesPage& page = open();
    for (ThemeCard* card : page.findChildren<ThemeCard*>())
        EXPECT_FALSE(card->isSelected());

    QTest::mouseClick(page.presetCard(DockThemePreset::neon), Qt::LeftButton);
    EXPECT_TRUE(page.presetCard(DockThemePreset::neon)->isSelected());
    QTest::mouseClick(page.presetCard(DockThemePreset::graphite), Qt::LeftButton);
    EXPECT_TRUE(page.presetCard(DockThemePreset::graphite)->isSelected());
    EXPECT_FALSE(page.presetCard(DockThemePreset::neon)->isSelected());
    EXPECT_EQ(lastThemeOnDisk(), QStringLiteral("graphite"));

    // A preset resets only the background, tint, border, indicator and widget-tile colour fields.
    // Icon size, corner radius, indicator style and gradient end stay as they were in mine.
    DockSettings expected = mine;
    const DockSettings defaults;
    expected.backgroundStyle = defaults.backgroundStyle;
    expected.tint = defaults.tint;
    expected.borderColor = defaults.borderColor;
    expected.borderWidth = defaults.borderWidth;
    expected.indicatorColor = defaults.indicatorColor;
    expected.widgetTileColor = defaults.widgetTileColor;
    EXPECT_EQ(store().settings(), expected);
    EXPECT_EQ(DockSettings::fromJson(test::jsonOnDisk(this->defaults(), DockStore::settingsKey)).valueOr({}),
              expected);

    // "Surprise Me" gives a random look and unmarks every card.
    const DockSettings before = store().settings();
    // A random look clears the last-theme key to empty text.
    QTest::mouseClick(page.surpriseCard(), Qt::LeftButton);
    EXPECT_NE(store().settings(), before);
    EXPECT_EQ(lastThemeOnDisk(), QString());
    for (ThemeCard* card : page.findChildren<ThemeCard*>())
        EXPECT_FALSE(card->isSelected());
    saveScreenshot(m_host.settledPage(), QStringLiteral("themes-page.png"));
}

TEST_F(ThemesPageTest, SavingTheCurrentLookProposesANumberedNameAndTrimsWhatIsTyped)
{
    ThemesPage& page = open();
    EXPECT_TRUE(page.emptyText()->isVisible());
    EXPECT_EQ(
        page.emptyText()->text(),
        QStringLiteral("Found a look you love? Save it, and share it with friends as a .orviktheme file."));

    saveLook(page, std::nullopt);
    // Whitespace alone trims to nothing and is saved under the plain proposal stem "My Theme".
    // Only the ends are trimmed, so the inner tab of "Night\tOwl" survives.
    saveLook(page, QStringLiteral(" \t  "));
    saveLook(page, QStringLiteral("  Night\tOwl \t"));
    // A third time the proposal ends in 4, and names may repeat.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("ThemesPage.saveCurrentLookButton")),
                      Qt::LeftButton);
    // The proposal is the saved count plus one: 0 saved gave "My Theme 1", and 3 saved gives "My
    // Theme 4".
    EXPECT_EQ(page.nameField()->text(), QStringLiteral("My Theme 4"));
    QTest::mouseClick(
        page.nameDialog()->findChild<QPushButton*>(QStringLiteral("ThemesPage.nameCancelButton")),
        Qt::LeftButton);

    const QList<DockTheme> saved = themesOnDisk();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(0).name, QStringLiteral("My Theme 1"));
    EXPECT_EQ(saved.at(1).name, QStringLiteral("My Theme"));
    EXPECT_EQ(saved.at(2).name, QStringLiteral("Night\tOwl"));
    // A saved theme equals the theme built from the current settings with the same id and name.
    EXPECT_EQ(saved.at(0), themeFromSettings(saved.at(0).id, saved.at(0).name, store().settings()));
    EXPECT_FALSE(page.emptyText()->isVisible());
    ASSERT_EQ(page.savedCards().size(), 3);
    EXPECT_EQ(page.savedCards().at(2)->title(), QStringLiteral("Night\tOwl"));
    // Saving neither applies nor marks the new theme.
    for (ThemeCard* card : page.savedCards())
        EXPECT_FALSE(card->isSelected());
    EXPECT_EQ(lastThemeOnDisk(), QString());
}

TEST_F(ThemesPageTest, SavedThemesApplyExportImportAndDeleteThroughTheirCards)
{
    DockSettings look;
    look.backgroundStyle = BackgroundStyle::gradient;
    look.tint = {0.2, 0.4, 0.6, 0.8};
    look.iconSize = 64;
    store().setSettings(look);
    // A name made of path parts, used below to check the export panel's proposed file name.
    store().saveCurrentAsTheme(QStringLiteral("../../etc/passwd"));
    const DockTheme theme = store().savedThemes().at(0);
    store().setSettings(DockSettings());

    ThemesPage& page = open();
    ThemeCard* card = page.savedCard(theme.id);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(store().settings().backgroundStyle, BackgroundStyle::gradient);
    EXPECT_EQ(store().settings().iconSize, 64);
    EXPECT_TRUE(card->isSelected());
    // Kept as the upper-case id text.
    EXPECT_EQ(lastThemeOnDisk(), uuidText(theme.id));
    EXPECT_EQ(lastThemeOnDisk(), lastThemeOnDisk().toUpper());

    // "Apply" from the menu changes the look but keeps the mark where it was.
    QTest::mouseClick(page.presetCard(DockThemePreset::ocean), Qt::LeftButton);
    // Apply from the menu changes the look, but the selection mark stays on the ocean preset.
    trigger(page.showThemeMenu(theme.id, QPoint(10, 10)), QStringLiteral("Apply"));
    EXPECT_EQ(store().settings().tint, theme.tint);
    EXPECT_TRUE(page.presetCard(DockThemePreset::ocean)->isSelected());
    EXPECT_FALSE(card->isSelected());

    // Export through the save panel, with a proposed name that is no path.
    const QString file = homePath() + QStringLiteral("/exported.orviktheme");
    panels.scriptSave(QUrl::fromLocalFile(file));
    trigger(page.showThemeMenu(theme.id, QPoint(10, 10)), QStringLiteral("Export…"));
    ASSERT_EQ(panels.saveRequests().size(), 1);
    // The proposed name has no slash and no leading dot, whatever the theme's name holds.
    EXPECT_FALSE(panels.saveRequests().at(0).proposedName.contains(QLatin1Char('/')));
    EXPECT_FALSE(panels.saveRequests().at(0).proposedName.startsWith(QLatin1Char('.')));
    // Written and read back by workers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 5000));

    // Import it back: a second card with a new id and the same look.
    panels.scriptOpen({QUrl::fromLocalFile(file)});
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("ThemesPage.importButton")),
                      Qt::LeftButton);
    // The import finishes in a worker, so the disk is polled for up to 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return themesOnDisk().size() == 2; }, 5000));
    const QList<DockTheme> saved = themesOnDisk();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_NE(saved.at(1).id, theme.id);
    DockTheme imported = saved.at(1);
    // The imported theme gets a new id, so the id is copied over before comparing all other
    // fields.
    imported.id = theme.id;
    EXPECT_EQ(imported, theme);
    ASSERT_EQ(page.savedCards().size(), 2);
    EXPECT_EQ(page.savedCards().at(0), card); // the first card was kept, not rebuilt

    // Deleting the selected theme leaves no card selected and the key as it was.
    QTest::mouseClick(card, Qt::LeftButton);
    trigger(page.showThemeMenu(theme.id, QPoint(10, 10)), QStringLiteral("Delete"));
    EXPECT_EQ(themesOnDisk().size(), 1);
    // Deleting the selected theme leaves the stored key unchanged.
    EXPECT_EQ(lastThemeOnDisk(), uuidText(theme.id));
    ASSERT_EQ(page.savedCards().size(), 1);
    // Only visible cards are checked; hidden ones are skipped.
    for (ThemeCard* other : page.findChildren<ThemeCard*>()) {
        if (other->isVisible()) {
            EXPECT_FALSE(other->isSelected());
        }
    }
    // saved.at(1) is the imported copy. Deleting it leaves no saved themes, so the empty text
    // returns.
    trigger(page.showThemeMenu(saved.at(1).id, QPoint(10, 10)), QStringLiteral("Delete"));
    EXPECT_TRUE(page.emptyText()->isVisible());
}
