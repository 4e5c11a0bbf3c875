/*
 * Exercises the behaviour settings page with a context whose permission checks, screen list and
 * URL opening are replaced by fakes. Tests click tiles and toggles and press keys in sliders and
 * combo boxes. They check the store's settings, its change signal, saved writes and which
 * dependent rows are visible. The permission rows depend on both the settings and the fake grants.
 * A repeating page timer re-reads the grants, so rows can vanish without any settings change. The
 * last test asks the real platform, so it holds only in a session that has granted both
 * permissions.
 */
#include "settings/pages/behavior/BehaviorPage.h"
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "settings/blocks/ChoiceTileRow.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/pages/behavior/PermissionRow.h"

#include "DiskDefaults.h"
#include "FakePermissions.h"
#include "PageHost.h"
#include "SettingsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class BehaviorPageTest : public test::SettingsFixture {
protected:
    // Starts from the fixture's context and swaps in the fakes: two fixed screens, the fake
    // permissions and a URL opener that only records. The exposure check matters because the
    // tests' isVisible() assertions need a window that is really shown.
    BehaviorPage& open()
    {
        SettingsContext ctx = context();
        ctx.permissions = &permissions;
        ctx.screenNames = [] { return QStringList{QStringLiteral("DP-1"), QStringLiteral("HDMI-2")}; };
        ctx.openURL = [this](const QString& url) { openedURLs.append(url); };
        auto& page = m_host.open<BehaviorPage>(ctx);
        EXPECT_TRUE(m_host.isExposed());
        return page;
    }

    // Same lookup as in the other page tests but with the "BehaviorPage." prefix; some names are
    // object names such as "screenMode" rather than titles.
    template <typename T> T* find(BehaviorPage& page, const QString& name)
    {
        auto* found = page.findChild<T*>(QStringLiteral("BehaviorPage.") + name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    test::FakePermissions permissions;
    // Every URL the page asked to open, in order.
    QStringList openedURLs;
    test::PageHost m_host;
};

} // namespace

TEST_F(BehaviorPageTest, PositionTilesSaveEveryClickEvenOfTheSelectedEdge)
{
    BehaviorPage& page = open();
    auto* tiles = find<ChoiceTileRow>(page, QStringLiteral("positions"));
    ASSERT_EQ(tiles->tiles().size(), 3);
    // Index 0 is the default position; tile 2 is right.
    EXPECT_EQ(tiles->selectedIndex(), 0);
    EXPECT_EQ(takeSaves(), 0);

    QSignalSpy changes(&store(), &DockStore::settingsChanged);
    QTest::mouseClick(tiles->tiles().at(0), Qt::LeftButton);
    EXPECT_EQ(takeSaves(), 1);
    // Unlike the appearance style tiles, clicking the current position emits settingsChanged as
    // well as saving.
    EXPECT_EQ(changes.count(), 1); // written in place: published although nothing changed

    QTest::mouseClick(tiles->tiles().at(2), Qt::LeftButton);
    EXPECT_EQ(store().settings().position, DockPosition::right);
    EXPECT_EQ(tiles->selectedIndex(), 2);
    EXPECT_EQ(test::jsonOnDisk(defaults(), DockStore::settingsKey)[QStringLiteral("position")].toString(),
              QStringLiteral("right"));
}

TEST_F(BehaviorPageTest, RowsFollowAutoHideAndTheScreenMode)
{
    BehaviorPage& page = open();
    auto* reveal = find<SliderRow>(page, QStringLiteral("Reveal delay"));
    auto* mode = find<QComboBox>(page, QStringLiteral("screenMode"));
    auto* display = find<QComboBox>(page, QStringLiteral("display"));
    auto* switchDelay = find<SliderRow>(page, QStringLiteral("Switch delay"));

    // The reveal delay matters only with auto-hide, which is off by default.
    EXPECT_FALSE(reveal->isVisible());
    QTest::mouseClick(find<ToggleRow>(page, QStringLiteral("Automatically hide the dock"))->toggle(),
                      Qt::LeftButton);
    EXPECT_TRUE(store().settings().autoHide);
    EXPECT_TRUE(reveal->isVisible());
    EXPECT_EQ(reveal->valueText(), QStringLiteral("0.15 s"));
    // Steps of 0.05 from 0 to 1.
    reveal->slider()->setFocus();
    // One Right press adds one 0.05 step, so 0.15 becomes 0.20; the check allows 1e-9 because the
    // value is a double.
    QTest::keyClick(reveal->slider(), Qt::Key_Right);
    EXPECT_NEAR(store().settings().autoHideDelay, 0.2, 1e-9);
    EXPECT_EQ(reveal->valueText(), QStringLiteral("0.20 s"));
    QTest::keyClick(reveal->slider(), Qt::Key_End);
    EXPECT_EQ(reveal->valueText(), QStringLiteral("1.00 s"));

    // The default mode follows the pointer: the switch delay shows.
    EXPECT_EQ(mode->currentIndex(), 1);
    // The combo's order is primary, follow pointer, specific. Index 1 is the default and shows the
    // switch delay, not the display picker.
    EXPECT_TRUE(switchDelay->isVisible());
    EXPECT_FALSE(display->isVisible());
    EXPECT_EQ(switchDelay->valueText(), QStringLiteral("0.35 s"));

    mode->setFocus();
    // Down moves from index 1 to 2, specific, which swaps the switch delay for the display picker.
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(store().settings().screenMode, DockScreenMode::specific);
    EXPECT_TRUE(display->isVisible());
    EXPECT_FALSE(switchDelay->isVisible());

    // Home goes to index 0, primary, which needs neither row.
    QTest::keyClick(mode, Qt::Key_Home);
    EXPECT_EQ(store().settings().screenMode, DockScreenMode::primary);
    EXPECT_FALSE(display->isVisible());
    EXPECT_FALSE(switchDelay->isVisible());
}

TEST_F(BehaviorPageTest, DisplayPickerShowsNoSelectionForAnUnknownNameAndWritesOnlyWhenPicked)
{
    DockSettings settings;
    settings.screenMode = DockScreenMode::specific;
    // A name that is not among the two screens the context reports.
    settings.screenName = QStringLiteral("VGA-9");
    store().setSettings(settings);
    takeSaves();

    BehaviorPage& page = open();
    auto* display = find<QComboBox>(page, QStringLiteral("display"));
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->count(), 2);
    // -1 means nothing is selected: the page neither falls back to a listed screen nor writes one.
    EXPECT_EQ(display->currentIndex(), -1);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_EQ(store().settings().screenName, QStringLiteral("VGA-9"));

    // Another change of the settings leaves it unselected and unwritten too.
    store().mutateSettings([](DockSettings& s) { s.bounceOnLaunch = false; });
    // A settings change refreshes the page, and the refresh must still leave the unknown name
    // alone.
    EXPECT_EQ(display->currentIndex(), -1);
    EXPECT_EQ(store().settings().screenName, QStringLiteral("VGA-9"));

    display->setFocus();
    // End picks the last listed screen, HDMI-2, which is then written to the store.
    QTest::keyClick(display, Qt::Key_End);
    EXPECT_EQ(store().settings().screenName, QStringLiteral("HDMI-2"));
    EXPECT_EQ(display->currentIndex(), 1);
}

TEST_F(BehaviorPageTest, PermissionRowsShowOnlyForMissingPermissionsAndVanishOnTheNextCheck)
{
    permissions.accessibility = false;
    permissions.screenCapture = false;
    BehaviorPage& page = open();
    auto* screenRow = find<PermissionRow>(page, QStringLiteral("screenRecordingRow"));
    auto* axRow = find<PermissionRow>(page, QStringLiteral("accessibilityRow"));
    // Badges are on by default, window previews off.
    EXPECT_FALSE(screenRow->isVisible());
    // Accessibility serves badges, which are on by default, so its row shows. Screen capture
    // serves only window previews, which are off by default.
    EXPECT_TRUE(axRow->isVisible());

    QTest::mouseClick(find<ToggleRow>(page, QStringLiteral("Window previews"))->toggle(), Qt::LeftButton);
    EXPECT_TRUE(screenRow->isVisible());

    // The grant button both files a request with the fake and opens the screen recording pane
    // through the recording opener.
    QTest::mouseClick(screenRow->grantButton(), Qt::LeftButton);
    EXPECT_EQ(permissions.screenCaptureRequests, 1);
    EXPECT_EQ(openedURLs, QStringList{BehaviorPage::screenRecordingPane});
    QTest::mouseClick(axRow->grantButton(), Qt::LeftButton);
    // Only the request count is checked for accessibility, not any URL.
    EXPECT_EQ(permissions.accessibilityRequests, 1);
    // Asking changes nothing by itself.
    EXPECT_TRUE(axRow->isVisible());

    // With both features off the accessibility row goes, though still not trusted.
    store().mutateSettings([](DockSettings& s) {
        // Turning off both features that need permissions hides both rows, even though the fakes
        // still refuse.
        s.windowPreviews = false;
        s.showBadges = false;
    });
    EXPECT_FALSE(axRow->isVisible());
    EXPECT_FALSE(screenRow->isVisible());

    // Granted in the session: the repeating check removes the rows.
    store().mutateSettings([](DockSettings& s) {
        s.windowPreviews = true;
        s.showBadges = true;
    });
    EXPECT_TRUE(axRow->isVisible());
    // While a row is shown the page re-checks every 2000 ms; the 10 s wait below leaves room for
    // several ticks.
    EXPECT_EQ(page.permissionTimer()->interval(), 2000);
    EXPECT_TRUE(page.permissionTimer()->isActive());
    permissions.accessibility = true;
    permissions.screenCapture = true;
    // Only the fakes changed, not the settings, so only the timer's re-check can hide the rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !axRow->isVisible() && !screenRow->isVisible(); }, 10000));
    saveScreenshot(m_host.settledPage(), QStringLiteral("behavior-page.png"));
}

TEST_F(BehaviorPageTest, TheSessionGrantsBothPermissions)
{
    // Asks the real platform permissions, not the fake.
    EXPECT_TRUE(platform::Permissions::system().isAccessibilityTrusted());
    EXPECT_TRUE(platform::Permissions::system().isScreenCaptureAllowed());
}
