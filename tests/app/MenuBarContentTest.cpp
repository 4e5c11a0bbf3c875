// The tray menu: its entries in order, how they follow the store, what each choice changes,
// and the icon drawn the right way up.
#include "app/MenuBarContent.h"
#include "app/MenuBarIcon.h"

#include "Contrast.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace orvik::test {
namespace {

class MenuBarContentTest : public StoreFixture {
protected:
    MenuBarContent& content()
    {
        if (!m_content)
            m_content = std::make_unique<MenuBarContent>(
                store(), [this] { ++settingsOpened; }, [this] { ++quits; });
        return *m_content;
    }

    // The visible top-level entries, "-" for a divider.
    QStringList entries()
    {
        QStringList texts;
        for (QAction* action : content().menu().actions()) {
            if (action->isVisible())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    }

    void TearDown() override
    {
        m_content.reset();
        StoreFixture::TearDown();
    }

    int settingsOpened = 0;
    int quits = 0;

private:
    std::unique_ptr<MenuBarContent> m_content;
};

TEST_F(MenuBarContentTest, ListsItsEntriesInOrderAndShowsProfilesOnlyWhenThereAreTwo)
{
    EXPECT_EQ(entries(),
              (QStringList{"Settings…", "-", "Position", "Auto-Hide", "-", "Restore System Dock", "Quit"}));
    // No window of the dock takes a shortcut, so none is shown.
    for (const QAction* action : content().menu().findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    store().createProfile(QStringLiteral("Work & Play"), QStringLiteral("briefcase"), false);
    EXPECT_EQ(entries(), (QStringList{"Settings…", "-", "Profile: Work && Play", "Position", "Auto-Hide", "-",
                                      "Restore System Dock", "Quit"}));
    const QList<QAction*> profiles = content().profileActions();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_FALSE(profiles[0]->isChecked());
    EXPECT_TRUE(profiles[1]->isChecked());
    EXPECT_EQ(profiles[1]->text(), QStringLiteral("Work && Play"));

    // Choosing the first one makes it active; the menu follows.
    profiles[0]->trigger();
    EXPECT_EQ(store().activeProfileID(), store().profiles().constFirst().id);
    EXPECT_TRUE(content().profileActions()[0]->isChecked());
    EXPECT_FALSE(content().profileActions()[1]->isChecked());
    EXPECT_EQ(content().profileMenuAction()->text(),
              QStringLiteral("Profile: ") + store().profiles()[0].name);

    // An active id that names no profile.
    store().setActiveProfileID(QUuid::createUuid());
    EXPECT_EQ(content().profileMenuAction()->text(), QStringLiteral("Profile: -"));
    for (QAction* action : content().profileActions())
        EXPECT_FALSE(action->isChecked());
}

TEST_F(MenuBarContentTest, EveryChoiceChangesTheSettingsAndSavesEvenWhenAlreadyChosen)
{
    content();
    takeSaves();
    const QList<QAction*> positions = content().positionActions();
    ASSERT_EQ(positions.size(), 3);
    EXPECT_EQ(positions[0]->text(), QStringLiteral("Bottom"));
    EXPECT_EQ(positions[1]->text(), QStringLiteral("Left"));
    EXPECT_EQ(positions[2]->text(), QStringLiteral("Right"));
    EXPECT_TRUE(positions[0]->isChecked());

    positions[2]->trigger();
    EXPECT_EQ(store().settings().position, DockPosition::right);
    EXPECT_TRUE(positions[2]->isChecked());
    EXPECT_FALSE(positions[0]->isChecked());
    EXPECT_EQ(takeSaves(), 1);

    // The current one again: saved again, still checked.
    positions[2]->trigger();
    EXPECT_EQ(store().settings().position, DockPosition::right);
    EXPECT_TRUE(positions[2]->isChecked());
    EXPECT_EQ(takeSaves(), 1);

    content().autoHideAction()->trigger();
    EXPECT_TRUE(store().settings().autoHide);
    EXPECT_TRUE(content().autoHideAction()->isChecked());
    content().autoHideAction()->trigger();
    EXPECT_FALSE(store().settings().autoHide);
    EXPECT_EQ(takeSaves(), 2);

    // Changed elsewhere (the settings window): the menu shows it.
    store().mutateSettings([](DockSettings& settings) {
        settings.autoHide = true;
        settings.position = DockPosition::left;
    });
    EXPECT_TRUE(content().autoHideAction()->isChecked());
    EXPECT_TRUE(positions[1]->isChecked());
}

TEST_F(MenuBarContentTest, RestoreSystemDockIsOfferedOnlyWhileItIsHidden)
{
    EXPECT_FALSE(content().restoreSystemDockAction()->isEnabled());
    store().mutateSettings([](DockSettings& settings) { settings.hideSystemDock = true; });
    EXPECT_TRUE(content().restoreSystemDockAction()->isEnabled());

    content().restoreSystemDockAction()->trigger();
    EXPECT_FALSE(store().settings().hideSystemDock);
    EXPECT_FALSE(content().restoreSystemDockAction()->isEnabled());
}

TEST_F(MenuBarContentTest, SettingsAndQuitDoWhatTheyAreGiven)
{
    content().settingsAction()->trigger();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 0);
    content().quitAction()->trigger();
    EXPECT_EQ(quits, 1);
}

// The icon is given with y growing upward: the bar sits near the bottom and the dots above it.
TEST(MenuBarIconTest, IsDrawnWithTheBarAtTheBottomInItsInk)
{
    for (const MenuBarInk& ink : {menuBarInk(std::nullopt, true), menuBarInk(std::nullopt, false)}) {
        const QImage image = menuBarImage(ink, 2).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(36, 36));
        // In image pixels (y down): the bar's middle at x 9, y 18 - 5.8; the middle dot at y 18 - 9.3.
        const QColor bar = image.pixelColor(18, qRound((18 - 5.8) * 2));
        const QColor dot = image.pixelColor(18, qRound((18 - 9.3) * 2));
        const QColor mirroredBar = image.pixelColor(18, qRound(5.8 * 2));
        const QColor aboveTheDots = image.pixelColor(18, (18 - 13) * 2);
        EXPECT_GT(bar.alpha(), 200);
        EXPECT_EQ(bar.red(), ink.fill.red());
        EXPECT_GT(dot.alpha(), 200);
        EXPECT_EQ(mirroredBar.alpha(), 0) << "drawn upside down";
        EXPECT_EQ(aboveTheDots.alpha(), 0);
        // The ring passes through the top edge's middle.
        EXPECT_GT(image.pixelColor(18, 2).alpha(), 100);
    }
}

// The ink: the tray's own colour for its icons first, then the desktop's colour scheme, then
// light on a dark edge.
TEST(MenuBarIconTest, TakesTheTraysColourElseTheColourSchemeElseAnEdgedInk)
{
    const struct {
        const char* what;
        std::optional<QColor> tray;
        std::optional<bool> darkScheme;
        QColor fill;
        bool edged;
    } cases[] = {
        {"the tray's colour over the scheme", QColor(0xe0, 0xe0, 0xd0), true, QColor(0xe0, 0xe0, 0xd0),
         false},
        {"a dark colour of the tray's", QColor(0x30, 0x30, 0x30), std::nullopt, QColor(0x30, 0x30, 0x30),
         false},
        {"a dark scheme", std::nullopt, true, QColor(255, 255, 255, 235), false},
        {"a light scheme", std::nullopt, false, QColor(0, 0, 0, 220), false},
        {"nothing told", std::nullopt, std::nullopt, QColor(255, 255, 255), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MenuBarInk ink = menuBarInk(c.tray, c.darkScheme);
        EXPECT_EQ(ink.fill, c.fill);
        EXPECT_EQ(ink.outline.alpha() > 0, c.edged);
    }
}

// Where nothing tells what lies beneath it, the icon reads on a black tray and on a white one,
// and its edge stays within the image; a plain ink reads on one of them only.
TEST(MenuBarIconTest, TheEdgedInkReadsOnDarkAndLightTrays)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage edged = menuBarImage(menuBarInk(std::nullopt, std::nullopt), ratio);
        for (const QColor& tray :
             {QColor(Qt::black), QColor(0x33, 0x33, 0x33), QColor(0xee, 0xee, 0xee), QColor(Qt::white)}) {
            EXPECT_GE(symbolContrast(over(edged, tray), tray), 4.5) << tray.name().toStdString();
        }
        if (ratio == 2) {
            const QImage straight = edged.convertToFormat(QImage::Format_ARGB32);
            const int last = straight.width() - 1;
            for (int i = 0; i <= last; ++i) {
                for (const QPoint& p : {QPoint(i, 0), QPoint(i, last), QPoint(0, i), QPoint(last, i)})
                    EXPECT_LT(straight.pixelColor(p).alpha(), 32) << p.x() << "," << p.y() << " cut off";
            }
        }
        const QImage dark = menuBarImage(menuBarInk(std::nullopt, false), ratio);
        EXPECT_LT(symbolContrast(over(dark, Qt::black), Qt::black), 1.5);
        EXPECT_GE(symbolContrast(over(dark, Qt::white), Qt::white), 4.5);
    }
}

} // namespace
} // namespace orvik::test
