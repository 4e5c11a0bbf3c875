/*
 * Drives the appearance settings page through real widget input and checks what reaches the shared
 * store and the disk. Each test opens the page from the fixture's store via a PageHost and finds
 * rows by their "AppearancePage." object names. It then clicks, presses keys or mutates the store
 * directly. It asserts the stored settings, the settingsChanged signal, the fixture's save count,
 * and the rows' visibility and labels. Opening the page must not write; writes come only from user
 * input or from the reset button.
 */
#include "settings/pages/appearance/AppearancePage.h"
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "settings/blocks/ChoiceTile.h"
#include "settings/blocks/ColorRow.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/ToggleSwitch.h"
#include "settings/pages/appearance/IndicatorStylePicker.h"
#include "settings/pages/appearance/StylePicker.h"

#include "DiskDefaults.h"
#include "PageHost.h"
#include "SettingsFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// The fixture supplies the store, its save counter and the on-disk defaults; the host keeps the
// opened page alive for the length of the test.
class AppearancePageTest : public test::SettingsFixture {
protected:
    // The page in a scroll area as the window shows it, on screen.
    AppearancePage& open() { return m_host.open<AppearancePage>(context()); }

    // Looks a row up by object name: the page's prefix followed by the row's visible title. A
    // missing row is recorded as a failure labelled with that title, and the null result is still
    // returned.
    template <typename T> T* row(AppearancePage& page, const QString& title)
    {
        auto* found = page.findChild<T*>(QStringLiteral("AppearancePage.") + title);
        EXPECT_NE(found, nullptr) << title.toStdString();
        return found;
    }

    test::PageHost m_host;
};

} // namespace

TEST_F(AppearancePageTest, OpeningThePageWritesNothingEvenForValuesOutsideTheSliders)
{
    DockSettings stored;
    // These values lie above what the sliders allow, so a page that wrote a clamped slider
    // position back on opening would change them.
    stored.iconSize = 200;
    stored.magnificationScale = 3.0;
    stored.borderWidth = 0.25;
    store().setSettings(stored);
    // Clears the save that setSettings caused, so the count below sees only what opening the page
    // does.
    takeSaves();
    QSignalSpy changes(&store(), &DockStore::settingsChanged);

    AppearancePage& page = open();
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store().settings().iconSize, 200);
    EXPECT_EQ(test::jsonOnDisk(defaults(), DockStore::settingsKey)[QStringLiteral("iconSize")].toDouble(),
              200);
    // The labels show the stored values, not where the slider had to clamp them.
    EXPECT_EQ(row<SliderRow>(page, QStringLiteral("Icon size"))->valueText(), QStringLiteral("200"));
    EXPECT_EQ(row<SliderRow>(page, QStringLiteral("Magnification"))->valueText(), QStringLiteral("3.0×"));
    // The label keeps one decimal, so 0.25 reads as "0.2".
    EXPECT_EQ(row<SliderRow>(page, QStringLiteral("Border width"))->valueText(), QStringLiteral("0.2"));

    // Moving the slider is what writes: one key press, one step, saved at once.
    QSlider* slider = row<SliderRow>(page, QStringLiteral("Item spacing"))->slider();
    slider->setFocus();
    // End jumps to the spacing slider's maximum, which the next line expects to be 24. Only
    // spacing changes; the out-of-range icon size stays at 200.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(store().settings().spacing, 24);
    EXPECT_EQ(takeSaves(), 1);
    EXPECT_EQ(store().settings().iconSize, 200);
}

TEST_F(AppearancePageTest, ConditionalRowsFollowTheSettings)
{
    AppearancePage& page = open();
    // Found by a fixed name rather than through row(), because its title changes with the
    // background style.
    auto* tint = page.findChild<ColorRow*>(QStringLiteral("AppearancePage.tint"));
    ASSERT_NE(tint, nullptr);
    auto* end = row<ColorRow>(page, QStringLiteral("End color"));
    auto* border = row<ColorRow>(page, QStringLiteral("Border color"));
    auto* scale = row<SliderRow>(page, QStringLiteral("Magnification"));
    auto* indicatorColor = row<ColorRow>(page, QStringLiteral("Indicator & separator color"));
    auto* indicatorStyle = page.findChild<IndicatorStylePicker*>();
    auto* stylePicker = page.findChild<StylePicker*>();
    ASSERT_TRUE(indicatorStyle && stylePicker);

    struct Case {
        BackgroundStyle style;
        QString tintTitle;
        bool endShown;
    };
    for (const Case& c : {Case{BackgroundStyle::glass, QStringLiteral("Tint"), false},
                          Case{BackgroundStyle::gradient, QStringLiteral("Start color"), true},
                          Case{BackgroundStyle::solid, QStringLiteral("Color"), false}}) {
        // A real click on the style's tile.
        const int index = c.style == BackgroundStyle::glass ? 0 : c.style == BackgroundStyle::solid ? 1 : 2;
        // The tiles are ordered glass, solid, gradient, so indices 0, 1 and 2. Gradient is the
        // only style that shows the end colour row and renames the first colour row "Start color".
        QTest::mouseClick(stylePicker->tiles().at(index), Qt::LeftButton);
        EXPECT_EQ(store().settings().backgroundStyle, c.style);
        EXPECT_EQ(stylePicker->selectedIndex(), index);
        EXPECT_EQ(tint->title(), c.tintTitle);
        EXPECT_EQ(end->isVisible(), c.endShown);
    }

    // Clicking the selected tile again writes the same value: saved, but no change.
    takeSaves();
    QSignalSpy changes(&store(), &DockStore::settingsChanged);
    // After the loop solid is selected, so tile 1 is the current style: the click saves once but
    // publishes nothing.
    QTest::mouseClick(stylePicker->tiles().at(1), Qt::LeftButton);
    EXPECT_EQ(takeSaves(), 1);
    EXPECT_EQ(changes.count(), 0);

    // A border width of 0 hides the border colour row; any positive width shows it again.
    store().mutateSettings([](DockSettings& s) { s.borderWidth = 0; });
    EXPECT_FALSE(border->isVisible());
    store().mutateSettings([](DockSettings& s) { s.borderWidth = 0.5; });
    EXPECT_TRUE(border->isVisible());

    // Magnification starts on, so this click turns it off, and the scale slider hides with it.
    QTest::mouseClick(row<ToggleRow>(page, QStringLiteral("Magnify on hover"))->toggle(), Qt::LeftButton);
    EXPECT_FALSE(store().settings().magnification);
    EXPECT_FALSE(scale->isVisible());

    QTest::mouseClick(row<ToggleRow>(page, QStringLiteral("Running app indicator"))->toggle(),
                      Qt::LeftButton);
    EXPECT_FALSE(store().settings().showRunningIndicator);
    EXPECT_FALSE(indicatorStyle->isVisible());
    // The colour row stays visible with the indicator off, since it also colours separators.
    EXPECT_TRUE(indicatorColor->isVisible());

    // The indicator miniatures take the indicator colour as it changes.
    store().mutateSettings([](DockSettings& s) {
        // Both changes happen in one mutation, so a single settingsChanged must both show the
        // picker again and recolour its miniatures.
        s.showRunningIndicator = true;
        s.indicatorColor = {1, 0, 0, 1};
    });
    EXPECT_TRUE(indicatorStyle->isVisible());
    EXPECT_EQ(indicatorStyle->color(), QColor(255, 0, 0));
    // Tile 2 of the indicator picker maps to the glow style.
    QTest::mouseClick(indicatorStyle->tiles().at(2), Qt::LeftButton);
    EXPECT_EQ(store().settings().indicatorStyle, IndicatorStyle::glow);

    // The screenshot shows the settled page after every change above.
    saveScreenshot(m_host.settledPage(), QStringLiteral("appearance-page.png"));
}

TEST_F(AppearancePageTest, ResetKeepsExactlyTheBehaviourFieldsAndIsSaved)
{
    DockSettings mine;
    // Kept by the reset.
    mine.position = DockPosition::left;
    mine.autoHide = true;
    mine.autoHideDelay = 0.5;
    mine.screenMode = DockScreenMode::specific;
    mine.screenName = QStringLiteral("HDMI-1");
    mine.worldClockZones = {QStringLiteral("Asia/Tokyo")};
    mine.pomodoroMinutes = 50;
    mine.breakMinutes = 10;
    mine.weatherCity = QStringLiteral("Oslo");
    mine.useFahrenheit = true;
    mine.bounceOnLaunch = false;
    mine.showRunningApps = false;
    mine.hideSystemDock = true;
    mine.windowPreviews = true;
    mine.openFilesOnDrop = false;
    // Reset.
    mine.iconSize = 80;
    // From here on each field differs from its default, so the reset has something visible to
    // undo.
    mine.showBadges = false;
    mine.backgroundStyle = BackgroundStyle::gradient;
    mine.customIconShape = false;
    mine.iconCornerFraction = 0.2;
    mine.widgetWidths[QStringLiteral("nowPlaying")] = 6;
    mine.nowPlayingWidth = 5;
    mine.screenSwitchDelay = 1.2;
    mine.shelfRemoveAfterDrag = false;
    store().setSettings(mine);

    AppearancePage& page = open();
    auto* reset = page.findChild<QPushButton*>(QStringLiteral("AppearancePage.resetButton"));
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);

    // The expected value is built from the input rather than from defaults, so if the reset
    // touches any kept field, the comparison fails.
    DockSettings expected = mine;
    const DockSettings defaults;
    expected.iconSize = defaults.iconSize;
    expected.showBadges = true;
    expected.backgroundStyle = defaults.backgroundStyle;
    expected.customIconShape = true;
    expected.iconCornerFraction = 0.5;
    expected.widgetWidths = defaults.widgetWidths;
    expected.nowPlayingWidth = defaults.nowPlayingWidth;
    expected.screenSwitchDelay = 0.35;
    expected.shelfRemoveAfterDrag = true;
    EXPECT_EQ(store().settings(), expected);
    // The same expectation is read back from the JSON the store wrote, which proves the reset was
    // saved and not only applied in memory.
    EXPECT_EQ(DockSettings::fromJson(test::jsonOnDisk(this->defaults(), DockStore::settingsKey)).valueOr({}),
              expected);
    // The page follows: the icon size slider shows the default again.
    EXPECT_EQ(row<SliderRow>(page, QStringLiteral("Icon size"))->valueText(), QStringLiteral("52"));
    // The reset set showBadges back to true, and the toggle follows the store.
    EXPECT_TRUE(row<ToggleRow>(page, QStringLiteral("Notification badges"))->isOn());
}
