/*
 * Tests the profiles settings page against the fixture's store: making profiles through the
 * new-profile dialog, switching between them, each card's symbol and profile menus, the desktop
 * auto-switch row, and the card's detail text. Each TEST_F opens the page through m_host with the
 * fixture's context. It then drives the widgets with QTest clicks, or triggers menu actions it
 * looks up by their visible text. Results are checked twice: against the store's in-memory state,
 * and against what was written under the store's keys in the defaults file.
 */
#include "settings/pages/profiles/ProfilesPage.h"
#include "model/DockStore.h"
#include "settings/blocks/MiniDock.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/pages/profiles/ProfileCard.h"

#include "DiskDefaults.h"
#include "PageHost.h"
#include "SettingsFixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class ProfilesPageTest : public test::SettingsFixture {
protected:
    // The page belongs to m_host, so the returned reference is only valid for as long as the
    // fixture exists.
    ProfilesPage& open() { return m_host.open<ProfilesPage>(context()); }

    // Scans the menu in order and returns the first action whose text matches exactly. A null
    // result is meaningful: the tests use it to check that an item is not offered at all.
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QList<DockProfile> profilesOnDisk()
    {
        // If the list is missing or cannot be decoded, this returns an empty list, so size checks
        // fail cleanly instead of crashing.
        return DockProfile::listFromJson(test::jsonOnDisk(defaults(), DockStore::profilesKey)).valueOr({});
    }

    // Passing nullopt for typed keeps the name the dialog proposes, while an empty QString clears
    // the field. button is the object name of the dialog button to press. The ASSERT below only
    // returns from this helper, not from the calling test.
    void newProfile(ProfilesPage& page, const std::optional<QString>& typed, const char* button)
    {
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("ProfilesPage.newProfileButton")),
                          Qt::LeftButton);
        // The dialog is checked for null before its field and buttons are used.
        ASSERT_TRUE(page.newProfileDialog() && page.newProfileDialog()->isVisible());
        if (typed) {
            page.newNameField()->clear();
            QTest::keyClicks(page.newNameField(), *typed);
        }
        QTest::mouseClick(page.newProfileDialog()->findChild<QPushButton*>(QLatin1String(button)),
                          Qt::LeftButton);
        // Every button, Cancel included, is expected to close the dialog.
        EXPECT_FALSE(page.newProfileDialog()->isVisible());
    }

    test::PageHost m_host;
};

} // namespace

TEST_F(ProfilesPageTest, NewProfilesAreNamedCreatedActiveAndSaved)
{
    // Six apps plus the trash make 7 items. The first card's preview shows only four app paths.
    store().mutateItems([](QList<DockItem>& items) {
        items.clear();
        for (int i = 0; i < 6; ++i)
            items.append(DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/a%1.desktop").arg(i))));
        items.append(DockItem::make(DockItem::Kind::trash()));
    });
    ProfilesPage& page = open();
    ASSERT_EQ(page.cards().size(), 1);
    ProfileCard* first = page.cards().at(0);
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(first->switchButton()->isVisible());
    EXPECT_TRUE(first->activeBadge()->isVisible());
    EXPECT_EQ(first->previewAppPaths().size(), 4);

    // With one profile already present, the proposed name is "Profile 2". The copy takes all 7
    // current items, trash included, and the new profile becomes the active one.
    newProfile(page, std::nullopt, "ProfilesPage.copyCurrentDockButton");
    ASSERT_EQ(store().profiles().size(), 2);
    EXPECT_EQ(store().profiles().at(1).name, QStringLiteral("Profile 2"));
    EXPECT_EQ(store().profiles().at(1).symbol, QStringLiteral("sparkles"));
    EXPECT_EQ(store().profiles().at(1).items.size(), 7);
    EXPECT_EQ(store().activeProfileID(), store().profiles().at(1).id);

    // A cleared field starts an empty profile named "Profile" with the first-run items.
    newProfile(page, QString(), "ProfilesPage.startEmptyButton");
    ASSERT_EQ(store().profiles().size(), 3);
    EXPECT_EQ(store().profiles().at(2).name, QStringLiteral("Profile"));
    EXPECT_EQ(store().profiles().at(2).items.size(), store().defaultItems().size());
    EXPECT_EQ(profilesOnDisk().size(), 3);

    // Spaces only are kept as typed; "Cancel" creates nothing.
    newProfile(page, QStringLiteral("   "), "ProfilesPage.copyCurrentDockButton");
    EXPECT_EQ(store().profiles().at(3).name, QStringLiteral("   "));
    newProfile(page, std::nullopt, "ProfilesPage.newCancelButton");
    EXPECT_EQ(store().profiles().size(), 4);

    ASSERT_EQ(page.cards().size(), 4);
    // The same card pointer survives three additions, so existing cards are updated in place
    // rather than rebuilt.
    EXPECT_EQ(page.cards().at(0), first); // kept
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(first->switchButton()->isVisible());
    EXPECT_FALSE(first->activeBadge()->isVisible());
    EXPECT_TRUE(page.cards().at(3)->isActive());
    // The old profile keeps its own 7 items even though newer profiles were made after it.
    EXPECT_EQ(first->detailLabel()->text(), QStringLiteral("7 items"));

    // "Switch" brings the first one back.
    QTest::mouseClick(first->switchButton(), Qt::LeftButton);
    EXPECT_EQ(store().activeProfileID(), first->id());
    // The key on disk is compared upper-cased against the id without braces, so only the letter
    // case of the stored text may differ.
    EXPECT_EQ(test::valueOnDisk(defaults(), DockStore::activeProfileKey).toString().toUpper(),
              first->id().toString(QUuid::WithoutBraces).toUpper());
    // Switching back also restores that profile's 7 items to the dock.
    EXPECT_EQ(store().items().size(), 7);
    saveScreenshot(m_host.settledPage(), QStringLiteral("profiles-page.png"));
}

TEST_F(ProfilesPageTest, MenusRenameResymbolLinkAndDeleteByTheCardsProfile)
{
    // Desktop 3 is current, which is why linking below stores exactly 3.
    desktops.setCurrent(3);
    // With the last argument true, Work is the active profile by the time the delete step runs.
    store().createProfile(QStringLiteral("Work"), QStringLiteral("sparkles"), true);
    ProfilesPage& page = open();
    ASSERT_EQ(page.cards().size(), 2);
    ProfileCard* work = page.cards().at(1);
    ProfileCard* home = page.cards().at(0);

    // The symbol menu offers the ten symbols, drawn (not named) on the dark menu.
    QMenu* symbols = work->symbolMenu();
    ASSERT_EQ(symbols->actions().size(), 10);
    // The menu is never opened in this test, so aboutToShow is emitted by hand. This runs whatever
    // the menu prepares on showing before its icons and palette are checked.
    emit symbols->aboutToShow();
    QAction* moon = nullptr;
    for (QAction* choice : symbols->actions()) {
        EXPECT_TRUE(choice->text().isEmpty()) << choice->text().toStdString();
        EXPECT_FALSE(choice->icon().isNull());
        EXPECT_TRUE(ProfileCard::symbolChoices().contains(choice->data().toString()));
        if (choice->data().toString() == QStringLiteral("moon.stars.fill"))
            moon = choice;
    }
    // Lightness runs from 0 to 255, so these bounds require a dark background (below 80) with
    // light text (above 180).
    EXPECT_LT(symbols->palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(symbols->palette().color(QPalette::WindowText).lightness(), 180);
    ASSERT_NE(moon, nullptr);
    moon->trigger();
    EXPECT_EQ(store().profiles().at(1).symbol, QStringLiteral("moon.stars.fill"));

    // Linking takes the active desktop's number; unlinking is offered once linked.
    EXPECT_EQ(action(work->profileMenu(), QStringLiteral("Remove Desktop Links")), nullptr);
    ASSERT_TRUE(action(work->profileMenu(), QStringLiteral("Link to This Desktop"))->isEnabled());
    action(work->profileMenu(), QStringLiteral("Link to This Desktop"))->trigger();
    EXPECT_EQ(store().profiles().at(1).spaceIDs, QList<qint64>{3});
    EXPECT_EQ(profilesOnDisk().at(1).spaceIDs, QList<qint64>{3});
    // After a single link, the suffix reads "1 desktop(s)"; the same form is checked in detailLine
    // below.
    EXPECT_TRUE(work->detailLabel()->text().endsWith(QStringLiteral(" items · linked to 1 desktop(s)")));
    ASSERT_NE(action(work->profileMenu(), QStringLiteral("Remove Desktop Links")), nullptr);
    action(work->profileMenu(), QStringLiteral("Remove Desktop Links"))->trigger();
    EXPECT_TRUE(store().profiles().at(1).spaceIDs.isEmpty());

    // Rename: the text is stored exactly, an empty one too; Cancel changes nothing.
    action(home->profileMenu(), QStringLiteral("Rename…"))->trigger();
    ASSERT_TRUE(page.renameDialog() && page.renameDialog()->isVisible());
    // The rename field opens filled with the profile's current name.
    EXPECT_EQ(page.renameField()->text(), store().profiles().at(0).name);
    page.renameField()->clear();
    QTest::mouseClick(
        page.renameDialog()->findChild<QPushButton*>(QStringLiteral("ProfilesPage.renameSaveButton")),
        Qt::LeftButton);
    EXPECT_EQ(store().profiles().at(0).name, QString());
    action(work->profileMenu(), QStringLiteral("Rename…"))->trigger();
    QTest::keyClicks(page.renameField(), QStringLiteral("zzz"));
    QTest::mouseClick(
        page.renameDialog()->findChild<QPushButton*>(QStringLiteral("ProfilesPage.renameCancelButton")),
        Qt::LeftButton);
    EXPECT_EQ(store().profiles().at(1).name, QStringLiteral("Work"));

    // Delete the active profile: another one becomes active; the last one cannot be deleted.
    ASSERT_TRUE(action(work->profileMenu(), QStringLiteral("Delete"))->isEnabled());
    action(work->profileMenu(), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(store().profiles().size(), 1);
    // Deleting the active Work profile leaves Home, the only profile left, active.
    EXPECT_EQ(store().activeProfileID(), home->id());
    EXPECT_EQ(page.cards().size(), 1);
    // With a single profile left, Delete is disabled.
    EXPECT_FALSE(action(home->profileMenu(), QStringLiteral("Delete"))->isEnabled());
}

TEST_F(ProfilesPageTest, DesktopSwitchRowFollowsAvailabilityAndSavesTheFlag)
{
    // Desktops are made unavailable before the page opens, so the row is built with the
    // unavailable subtitle.
    desktops.setAvailable(false);
    ProfilesPage& page = open();
    ToggleRow* row = page.desktopSwitchRow();
    EXPECT_EQ(row->subtitleLabel()->text(),
              QStringLiteral("Desktop info isn't available from this window manager"));
    EXPECT_FALSE(
        action(page.cards().at(0)->profileMenu(), QStringLiteral("Link to This Desktop"))->isEnabled());
    // Still usable.
    takeSaves();
    // The takeSaves() call just above resets the save count, so exactly one save is attributed to
    // this toggle.
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_TRUE(store().autoSwitchProfilesBySpace());
    EXPECT_EQ(takeSaves(), 1);

    desktops.setAvailable(true);
    // The store is changed directly rather than through the page. The row must still follow it,
    // and after setAvailable(true) it must switch to the linking hint.
    store().setAutoSwitchProfilesBySpace(false);
    EXPECT_FALSE(row->isOn());
    EXPECT_EQ(row->subtitleLabel()->text(),
              QStringLiteral("While on a desktop, choose \"Link to This Desktop\" from a profile's menu"));
}

// detailLine(items, desktops) always writes "items", even for 1, and adds the link suffix only
// when the desktop count is not zero, e.g. (7, 0) gives "7 items".
TEST(ProfileCardText, DetailLineNeverPluralises)
{
    EXPECT_EQ(ProfileCard::detailLine(7, 0), QStringLiteral("7 items"));
    EXPECT_EQ(ProfileCard::detailLine(1, 0), QStringLiteral("1 items"));
    EXPECT_EQ(ProfileCard::detailLine(7, 2), QStringLiteral("7 items · linked to 2 desktop(s)"));
    EXPECT_EQ(ProfileCard::detailLine(0, 1), QStringLiteral("0 items · linked to 1 desktop(s)"));
}
