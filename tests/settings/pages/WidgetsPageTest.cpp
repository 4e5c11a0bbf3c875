/*
 * Tests the widgets settings page and the parts it is built from, using GoogleTest on top of Qt's
 * test helpers. Static helpers for filtering, card preview sizing and world-clock labels are
 * called directly. Page tests build a WidgetsPage from the fixture's context, show it in a window
 * and drive it with simulated clicks and keys. They then compare the store's in-memory items and
 * settings with what the fixture reads back from disk. Save counts come from takeSaves, which each
 * test drains first so that only the step under test is counted, and timed states are awaited with
 * test::waitUntil.
 */
#include "settings/pages/widgets/WidgetsPage.h"
#include "dock/look/SliderRow.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "model/WidgetCategory.h"
#include "settings/blocks/layouts/FlowChips.h"
#include "settings/blocks/RemoveButton.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SymbolLabel.h"
#include "settings/blocks/WidgetTileView.h"
#include "settings/pages/widgets/DockWidgetRow.h"
#include "settings/pages/widgets/PermissionHint.h"
#include "settings/pages/widgets/WidgetExtraSettings.h"
#include "settings/pages/widgets/WidgetGalleryCard.h"
#include "settings/pages/widgets/WorldClockEditor.h"
#include "widgets/WeatherMonitor.h"

#include "SettingsPagesFixture.h"
#include "XTestClient.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

using Kinds = QList<WidgetKind>;

// Fixture for page tests, adding helpers that empty the dock of widgets, list widget item ids of
// one kind and find a menu action by its text.
class WidgetsPageTest : public test::SettingsPagesFixture {
protected:
    // A dock with no widgets, so the gallery's counts start at zero.
    void clearWidgets()
    {
        // Drops only items whose kind is a widget, so any other dock items stay and each test
        // starts from a known widget count of zero.
        store().mutateItems([](QList<DockItem>& items) {
            items.removeIf([](const DockItem& item) { return item.kind.asWidget() != nullptr; });
        });
    }

    // Returns ids in store order, which lets tests tell which of two same-kind items a removal
    // took.
    QList<QUuid> widgetIds(WidgetKind kind)
    {
        QList<QUuid> ids;
        for (const DockItem& item : store().items()) {
            if (item.kind.asWidget() && item.kind.asWidget()->kind == kind)
                ids.append(item.id);
        }
        return ids;
    }

    // Exact, case-sensitive match on the action text; the first match wins and nullptr comes back
    // when nothing matches.
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

// Table-driven check of the static filter. The search is trimmed and matched without regard to
// case. A search can hit a kind by more than its name ("music" finds nowPlaying), the category
// narrows further, and results keep a fixed kind order. For example, "CLOCK" under all gives clock
// then worldClock.
TEST(WidgetsPageFilter, SearchAndCategoryPickTheKindsInOrder)
{
    using enum WidgetKind;
    const struct {
        QString search;
        WidgetCategory category;
        Kinds expected;
    } cases[] = {
        {QStringLiteral(" CPU "), WidgetCategory::all, {cpu}},
        {QStringLiteral("\tcpu\t"), WidgetCategory::all, {cpu}},
        {QStringLiteral("music"), WidgetCategory::all, {nowPlaying}},
        {QStringLiteral("CLOCK"), WidgetCategory::all, {clock, worldClock}},
        {QString(), WidgetCategory::media, {nowPlaying}},
        {QString(), WidgetCategory::timeWeather, {clock, date, weather, worldClock}},
        {QString(), WidgetCategory::productivity, {nextEvent, pomodoro, findMy, shelf}},
        {QString(), WidgetCategory::system, {battery, cpu, bluetooth, network, memory, disk, quickToggles}},
        {QStringLiteral("clock"), WidgetCategory::productivity, {}},
        // Only spaces and tabs are trimmed: a newline stays part of the search.
        {QStringLiteral("cpu\n"), WidgetCategory::all, {}},
    };
    // The raw search text is streamed into the failure message so the failing case can be
    // identified.
    for (const auto& c : cases)
        EXPECT_EQ(WidgetsPage::filteredKinds(c.search, c.category), c.expected) << c.search.toStdString();
    // An empty search under the all category returns every kind, sixteen in total.
    EXPECT_EQ(WidgetsPage::filteredKinds({}, WidgetCategory::all).size(), 16);
    // The message quotes the search exactly as typed, spaces included, not the trimmed form used
    // for matching.
    EXPECT_EQ(WidgetsPage::noMatchText(QStringLiteral(" clock ")),
              QStringLiteral("No widgets match \" clock \"."));
}

// previewSize takes a width and height multiple and returns the preview's edge length, capped at
// 48.
TEST(WidgetGalleryCardSize, PreviewStaysWithinTheCardAndSurvivesBadMultiples)
{
    // A 1×1 widget gets the full 48. Wider or taller multiples shrink the preview: 3.4 wide gives
    // about 44.12, 4.2 wide about 35.71, and 2.2 tall about 31.82.
    EXPECT_DOUBLE_EQ(WidgetGalleryCard::previewSize(1, 1), 48);
    EXPECT_NEAR(WidgetGalleryCard::previewSize(3.4, 1), 44.12, 0.01);
    EXPECT_NEAR(WidgetGalleryCard::previewSize(4.2, 1), 35.71, 0.01);
    EXPECT_NEAR(WidgetGalleryCard::previewSize(1, 2.2), 31.82, 0.01);
    // Hand-edited multiples of 0 or below never give an infinite or negative size.
    for (const auto& [w, h] :
         {std::pair{0.0, 1.0}, std::pair{-2.0, 1.0}, std::pair{1.0, 0.0}, std::pair{-1.0, -1.0}}) {
        // Multiples of zero or below must still produce a finite size in the range (0, 48].
        const double size = WidgetGalleryCard::previewSize(w, h);
        EXPECT_TRUE(std::isfinite(size) && size > 0 && size <= 48) << w << " " << h;
    }
}

// Search, clear button and category chips all filter the gallery, and the filter must outlast
// store changes caused by the page itself.
TEST_F(WidgetsPageTest, SearchChipsAndClearButtonNarrowTheGalleryAndSurviveStoreChanges)
{
    // With the dock emptied, adding cpu below yields exactly one row.
    clearWidgets();
    WidgetsPage page(pageContext());
    // The window is tall enough for the gallery and rows, and it must be shown for isVisible
    // checks to mean anything.
    showWindow(page, QSize(880, 1400));

    // Typed with padding, the search still matches cpu, and the non-empty field makes the clear
    // button appear.
    QTest::keyClicks(page.searchField(), QStringLiteral(" CPU "));
    EXPECT_EQ(page.shownKinds(), Kinds{WidgetKind::cpu});
    EXPECT_TRUE(page.clearButton()->isVisible());

    // Adding the widget from its card rebuilds nothing: the search stays.
    click(page.card(WidgetKind::cpu)->addButton());
    // The stored search keeps its spaces; trimming happens only when matching.
    EXPECT_EQ(page.search(), QStringLiteral(" CPU "));
    EXPECT_EQ(page.shownKinds(), Kinds{WidgetKind::cpu});
    // Guarded with ASSERT so that a wrong row count stops the test before later steps depend on
    // it.
    ASSERT_EQ(page.rows().size(), 1);
    EXPECT_FALSE(page.emptyDockLabel()->isVisible());

    // Clearing empties the field and hides the button, and under the all category every kind shows
    // again.
    click(page.clearButton());
    EXPECT_TRUE(page.search().isEmpty());
    EXPECT_FALSE(page.clearButton()->isVisible());
    EXPECT_EQ(page.shownKinds().size(), 16);

    // The search "clock " finds nothing in productivity, so the no-match label shows and quotes
    // the text untrimmed.
    click(page.chip(WidgetCategory::productivity));
    EXPECT_EQ(page.category(), WidgetCategory::productivity);
    QTest::keyClicks(page.searchField(), QStringLiteral("clock "));
    EXPECT_TRUE(page.shownKinds().isEmpty());
    EXPECT_TRUE(page.noMatchLabel()->isVisible());
    EXPECT_EQ(page.noMatchLabel()->text(), QStringLiteral("No widgets match \"clock \"."));

    // Changing the chip keeps the search and filters again: in time and weather, "clock " finds
    // clock and worldClock, and the no-match label hides.
    click(page.chip(WidgetCategory::timeWeather));
    EXPECT_EQ(page.shownKinds(), (Kinds{WidgetKind::clock, WidgetKind::worldClock}));
    EXPECT_FALSE(page.noMatchLabel()->isVisible());
}

// Adds through the card's button and menu, then removes through the menu, checking counts, button
// swaps, timed reset state and disk sync.
TEST_F(WidgetsPageTest, AddingTwiceCountsTwoAndRemoveFromDockTakesTheLastOne)
{
    clearWidgets();
    WidgetsPage page(pageContext());
    showWindow(page, QSize(880, 1400));
    // The card pointer is held across every add and remove, so the test also relies on the card
    // not being rebuilt by store changes.
    WidgetGalleryCard* card = page.card(WidgetKind::weather);
    // With no widgets, the empty-dock label shows with its prompt text.
    EXPECT_TRUE(page.emptyDockLabel()->isVisible());
    EXPECT_EQ(page.emptyDockLabel()->text(), QStringLiteral("No widgets yet. Pick one below."));

    // After the first add, the add button gives way to a menu button whose tooltip says the widget
    // is in the dock, and the card is flagged as just added.
    click(card->addButton());
    EXPECT_EQ(card->count(), 1);
    EXPECT_TRUE(card->justAdded());
    EXPECT_FALSE(card->addButton()->isVisible());
    ASSERT_TRUE(card->menuButton()->isVisible());
    EXPECT_EQ(card->menuButton()->toolTip(), QStringLiteral("In your Dock"));

    // A second copy of the same kind raises the card's count to two and adds a second row.
    action(card->menu(), QStringLiteral("Add Another"))->trigger();
    EXPECT_EQ(card->count(), 2);
    EXPECT_EQ(page.rows().size(), 2);
    const QList<QUuid> ids = widgetIds(WidgetKind::weather);
    ASSERT_EQ(ids.size(), 2);
    // Every mutation is written to disk, so the file's items equal the store's after each step.
    EXPECT_EQ(diskItems(), store().items());
    // Each add has its own reset, 0.3 s later.
    EXPECT_TRUE(card->justAdded());
    // justAdded clears by itself after a delay, then popScale settles back to 1.0. Each wait has a
    // 5 s limit, and the second wait's result is checked by the ASSERT that follows.
    ASSERT_TRUE(test::waitUntil([&] { return !card->justAdded(); }, 5000));
    test::waitUntil([&] { return card->popScale() == 1.0; }, 5000);
    ASSERT_EQ(card->popScale(), 1.0);

    // The first "Remove from Dock" takes the most recently added copy, so only the first id
    // remains.
    action(card->menu(), QStringLiteral("Remove from Dock"))->trigger();
    EXPECT_EQ(widgetIds(WidgetKind::weather), QList<QUuid>{ids.first()});
    EXPECT_EQ(diskItems(), store().items());
    action(card->menu(), QStringLiteral("Remove from Dock"))->trigger();
    // With the count back at zero, the add button returns in place of the menu button.
    EXPECT_EQ(card->count(), 0);
    EXPECT_TRUE(card->addButton()->isVisible());
    // Rows are deleted through deferred deletion, so pending DeferredDelete events are flushed
    // before the row list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_TRUE(page.emptyDockLabel()->isVisible());
}

// Two items of the same kind show that a row's remove button deletes by item id, not by kind.
TEST_F(WidgetsPageTest, RowsRemoveOnlyTheirOwnItemAndTurnRedOverTheRow)
{
    clearWidgets();
    store().addWidget(WidgetKind::clock);
    store().addWidget(WidgetKind::clock);
    WidgetsPage page(pageContext());
    showWindow(page, QSize(880, 1400));
    ASSERT_EQ(page.rows().size(), 2);
    DockWidgetRow* second = page.rows().at(1);
    const QUuid kept = page.rows().at(0)->item().id;
    // The remove button starts out not alerted.
    EXPECT_FALSE(second->removeButton()->isAlert());
    // The pointer moves over the row's left edge, away from the button itself. Hovering anywhere
    // over the row turns the button red, which is awaited for up to 2 s.
    QTest::mouseMove(second, QPoint(4, second->height() / 2));
    ASSERT_TRUE(test::waitUntil([&] { return second->removeButton()->isAlert(); }, 2000));
    EXPECT_EQ(second->removeButton()->toolTip(), QStringLiteral("Remove from Dock"));

    // Clicking the second row's button leaves only the first row's id, and the disk matches the
    // store.
    click(second->removeButton());
    EXPECT_EQ(widgetIds(WidgetKind::clock), QList<QUuid>{kept});
    EXPECT_EQ(diskItems(), store().items());
}

// The Customize popover always carries the per-item size editor, but adds the shared per-kind
// options only for kinds that have some.
TEST_F(WidgetsPageTest, CustomizeShowsTheSharedOptionsOnlyForKindsThatHaveThem)
{
    clearWidgets();
    store().addWidget(WidgetKind::clock);
    store().addWidget(WidgetKind::weather);
    WidgetsPage page(pageContext());
    showWindow(page, QSize(880, 1400));
    ASSERT_EQ(page.rows().size(), 2);

    DockWidgetRow* clockRow = page.rows().at(0);
    // A clock row's popover has a size editor but no WidgetExtraSettings.
    click(clockRow->customizeButton());
    ASSERT_TRUE(clockRow->showsOptions());
    EXPECT_NE(clockRow->popover()->findChild<ItemSizeEditor*>(), nullptr);
    EXPECT_EQ(clockRow->popover()->findChild<WidgetExtraSettings*>(), nullptr);
    // Closing the popover clears showsOptions only later, so it is awaited.
    clockRow->popover()->close();
    ASSERT_TRUE(test::waitUntil([&] { return !clockRow->showsOptions(); }, 2000));

    DockWidgetRow* weatherRow = page.rows().at(1);
    click(weatherRow->customizeButton());
    ASSERT_TRUE(weatherRow->showsOptions());
    auto* options = weatherRow->popover()->findChild<WidgetExtraSettings*>();
    ASSERT_NE(options, nullptr);
    // Weather's shared options have no default-size section, matching the kind table in
    // KindsShowTheirOwnSectionsOnly.
    EXPECT_EQ(options->widthRow(), nullptr);
    // One label in the popover must read as the heading for settings shared by all Weather
    // widgets.
    bool heading = false;
    for (QLabel* label : weatherRow->popover()->findChildren<QLabel*>())
        heading = heading || label->text() == QStringLiteral("All Weather widgets");
    EXPECT_TRUE(heading);
    // The popover's preview tile draws its icon at 36.
    auto* tile = weatherRow->popover()->findChild<WidgetTileView*>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->iconSize(), 36);

    // The size editor changes this one item; the row and its open popover survive the change.
    const QUuid id = weatherRow->item().id;
    auto* editor = weatherRow->popover()->findChild<ItemSizeEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->itemID(), id);
    // Pressing End pushes the width slider to its maximum. The item then stores maximumScale as
    // its own widthScale.
    QSlider* width = editor->widthRow()->slider();
    width->setFocus();
    QTest::keyClick(width, Qt::Key_End);
    ASSERT_TRUE(store().item(id)->widthScale.has_value());
    EXPECT_DOUBLE_EQ(*store().item(id)->widthScale, ItemSizeEditor::maximumScale);
    // The page keeps the same row object for the id, the popover stays open, and the row's item
    // copy follows the store.
    EXPECT_EQ(page.row(id), weatherRow);
    EXPECT_TRUE(weatherRow->showsOptions());
    EXPECT_EQ(weatherRow->item().widthScale, store().item(id)->widthScale);
    EXPECT_EQ(diskItems(), store().items());
    // The clock item's width is untouched, because the editor changes only its own item.
    EXPECT_FALSE(store().item(page.rows().at(0)->item().id)->widthScale.has_value());
}

// Same fixture under its own name, grouping the tests that build WidgetExtraSettings on its own.
class WidgetExtraSettingsTest : public WidgetsPageTest {};

// The default width and height sliders save on each move, and Reset Size clears both per-kind
// maps.
TEST_F(WidgetExtraSettingsTest, DefaultSizeSlidersStoreEveryMoveAndResetForgetsBoth)
{
    SettingsContext context = pageContext();
    WidgetExtraSettings options(store(), context.widgets, WidgetKind::worldClock);
    showWindow(options, QSize(360, 300));
    // The shown default width follows the zone count: max(1, min(zones, 6) × 0.95). Four zones
    // give 3.8; one zone gives 0.95, raised to 1.0.
    const int zones = static_cast<int>(store().settings().worldClockZones.size());
    EXPECT_EQ(options.widthRow()->valueText(),
              SliderRow::multiplierFormat(std::max(1.0, std::min(zones, 6) * 0.95)));
    EXPECT_EQ(options.heightRow()->valueText(), QStringLiteral("1.0\u00D7"));
    EXPECT_FALSE(options.resetSizeButton()->isVisible());

    // Drains earlier saves so that the slider move alone is counted.
    takeSaves();
    QSlider* width = options.widthRow()->slider();
    width->setFocus();
    // End takes the width to 6.0, stored under the key "worldClock" with one save. The value text
    // updates and Reset Size appears.
    QTest::keyClick(width, Qt::Key_End);
    EXPECT_EQ(store().settings().widgetWidths.value(QStringLiteral("worldClock")), 6.0);
    EXPECT_EQ(takeSaves(), 1);
    EXPECT_EQ(options.widthRow()->valueText(), QStringLiteral("6.0\u00D7"));
    ASSERT_TRUE(options.resetSizeButton()->isVisible());
    EXPECT_EQ(diskSettings().widgetWidths.value(QStringLiteral("worldClock")), 6.0);

    // Reset leaves both widgetWidths and widgetHeights empty, costs two saves, and hides itself
    // again.
    click(options.resetSizeButton());
    EXPECT_TRUE(store().settings().widgetWidths.isEmpty());
    EXPECT_TRUE(store().settings().widgetHeights.isEmpty());
    EXPECT_EQ(takeSaves(), 2);
    EXPECT_FALSE(options.resetSizeButton()->isVisible());
    EXPECT_TRUE(diskSettings().widgetWidths.isEmpty());
}

// Only some kinds get the default-size section, and the quick toggles kind alone carries a note
// label.
TEST_F(WidgetExtraSettingsTest, KindsShowTheirOwnSectionsOnly)
{
    SettingsContext context = pageContext();
    const struct {
        WidgetKind kind;
        bool sizeSection;
    } cases[] = {{WidgetKind::weather, false}, {WidgetKind::pomodoro, false},
                 {WidgetKind::shelf, false},   {WidgetKind::nowPlaying, true},
                 {WidgetKind::network, true},  {WidgetKind::quickToggles, true}};
    for (const auto& c : cases) {
        WidgetExtraSettings options(store(), context.widgets, c.kind);
        // The kind's raw value is streamed into the failure message to name the failing case.
        EXPECT_EQ(options.widthRow() != nullptr, c.sizeSection) << rawValue(c.kind).toStdString();
    }
    // Network gets no SymbolLabel; quick toggles gets exactly one, explaining the Dark Mode
    // button.
    WidgetExtraSettings network(store(), context.widgets, WidgetKind::network);
    EXPECT_EQ(network.findChildren<SymbolLabel*>().size(), 0);
    WidgetExtraSettings toggles(store(), context.widgets, WidgetKind::quickToggles);
    ASSERT_EQ(toggles.findChildren<SymbolLabel*>().size(), 1);
    EXPECT_EQ(toggles.findChild<SymbolLabel*>()->text(),
              QStringLiteral("The Dark Mode button switches the desktop's own dark style for every app."));
}

// The city field saves on every keystroke without losing focus or cursor position. Return triggers
// a fetch, and the attribution link opens its URL.
TEST_F(WidgetExtraSettingsTest, CityFieldSavesEachKeystrokeAndKeepsFocusAndCursor)
{
    SettingsContext context = pageContext();
    WidgetExtraSettings options(store(), context.widgets, WidgetKind::weather);
    showWindow(options, QSize(360, 200));
    QLineEdit* field = options.cityField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("City (empty = your location)"));
    // The window is activated and the field focused so typed keys reach it and hasFocus can be
    // checked at the end.
    field->activateWindow();
    field->setFocus();
    takeSaves();
    // Four characters produce four saves, one per keystroke.
    QTest::keyClicks(field, QStringLiteral("Izmr"));
    EXPECT_EQ(takeSaves(), 4);
    // The cursor moves left to sit between "m" and "r", and typing "i" gives "Izmir" with the
    // cursor at 4. The save does not reset the field's text or cursor.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClicks(field, QStringLiteral("i"));
    EXPECT_EQ(store().settings().weatherCity, QStringLiteral("Izmir"));
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(diskSettings().weatherCity, QStringLiteral("Izmir"));

    // Return asks for a forced refresh: a weather widget in the dock makes it fetch.
    widgetServices().weatherContext = {true, QStringLiteral("Izmir"), false};
    // The request count before Return lets the test see that at least one new request was sent.
    const qsizetype before = widgetServices().http.requests().size();
    QTest::keyClick(field, Qt::Key_Return);
    // Events are processed so the refresh can issue its request.
    QCoreApplication::processEvents();
    EXPECT_GT(widgetServices().http.requests().size(), before);

    // The link label is found by object name. Emitting linkActivated directly records the URL in
    // openedURLs without clicking on the text.
    auto* link = options.findChild<QLabel*>(QStringLiteral("WidgetExtraSettings.attributionLink"));
    ASSERT_NE(link, nullptr);
    emit link->linkActivated(WidgetExtraSettings::weatherAttributionURL());
    EXPECT_EQ(openedURLs, QStringList{WidgetExtraSettings::weatherAttributionURL()});
}

// The status line shows the resolved place name with a location symbol, and once a lookup fails it
// shows the error text and a warning symbol instead.
TEST_F(WidgetExtraSettingsTest, WeatherErrorOutranksThePlaceName)
{
    SettingsContext context = pageContext();
    // A forced refresh for the city is answered through the fake services, so the weather monitor
    // holds a place name before the options are built.
    widgetServices().weatherContext = {true, QStringLiteral("Ankara"), false};
    widgetServices().weather.refresh(true);
    QCoreApplication::processEvents();
    widgetServices().answerWeather(21.5, 2);
    WidgetExtraSettings options(store(), context.widgets, WidgetKind::weather);
    ASSERT_TRUE(widgetServices().weather.placeName().has_value());
    EXPECT_FALSE(options.weatherStatus()->isHidden());
    EXPECT_EQ(options.weatherStatus()->text(), *widgetServices().weather.placeName());
    EXPECT_EQ(options.weatherStatus()->symbol(), QStringLiteral("location.fill"));

    // A lookup answered with an empty results list leaves the monitor with error text. The
    // already-built status label switches to the error.
    widgetServices().weatherContext = {true, QStringLiteral("Nowhere"), false};
    widgetServices().weather.refresh(true);
    QCoreApplication::processEvents();
    ASSERT_FALSE(widgetServices().http.requests().isEmpty());
    widgetServices().http.answerNext(QByteArray(R"({"results":[]})"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(widgetServices().weather.errorText().has_value());
    EXPECT_EQ(options.weatherStatus()->text(), *widgetServices().weather.errorText());
    EXPECT_EQ(options.weatherStatus()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
}

// Changing the focus length while the timer is paused puts the timer back at the full focus
// length.
TEST_F(WidgetExtraSettingsTest, PomodoroLengthsResyncAStoppedTimerOnlyOnChange)
{
    SettingsContext context = pageContext();
    PomodoroTimer& timer = widgetServices().pomodoro;
    WidgetExtraSettings options(store(), context.widgets, WidgetKind::pomodoro);
    auto* focus = options.findChild<SliderRow*>(QStringLiteral("WidgetExtraSettings.focusRow"));
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->valueText(), QStringLiteral("25 min"));
    // minutesLabel drops the fraction rather than rounding: 25.9 shows as "25 min".
    EXPECT_EQ(WidgetExtraSettings::minutesLabel(25.9), QStringLiteral("25 min"));
    // 25 minutes is 1500 seconds remaining.
    EXPECT_EQ(timer.remaining(), 1500);

    // The test timer reads fixed lengths; the resync is seen through a changed remaining time
    // only when the timer reads the settings, so check that it is asked at all.
    QSignalSpy remaining(&timer, &PomodoroTimer::remainingChanged);
    // Start, advance the fake clock by 60000 ms, let the tick run, then pause, leaving 24 minutes.
    timer.toggle();
    clock.advance(60000);
    QCoreApplication::processEvents();
    timer.toggle(); // paused, 24 minutes left
    // Cleared so that only signals caused by the slider change are counted.
    remaining.clear();
    focus->slider()->setFocus();
    // PageUp raises the minutes by the slider's page step, above 25.
    QTest::keyClick(focus->slider(), Qt::Key_PageUp);
    EXPECT_GT(store().settings().pomodoroMinutes, 25);
    // Paused: the phase takes its full length again.
    EXPECT_EQ(timer.remaining(), timer.duration(PomodoroTimer::Phase::focus));
    EXPECT_FALSE(remaining.isEmpty());
}

// The shelf count and clear button follow the shelf's items. The calendar notes switch among three
// states and name the folder actually read.
TEST_F(WidgetExtraSettingsTest, ShelfCountAndCalendarHint)
{
    SettingsContext context = pageContext();
    WidgetExtraSettings shelf(store(), context.widgets, WidgetKind::shelf);
    // An empty shelf reads 0 and leaves Clear disabled.
    EXPECT_EQ(shelf.shelfCount()->text(), QStringLiteral("0 on the shelf. Files are never copied or moved."));
    EXPECT_FALSE(shelf.clearShelfButton()->isEnabled());
    const QString file = homePath() + QStringLiteral("/note.txt");
    // The file is created so that the shelf has a real local file to add.
    QFile(file).open(QIODevice::WriteOnly);
    widgetServices().shelf.add({QUrl::fromLocalFile(file)});
    EXPECT_EQ(shelf.shelfCount()->text(), QStringLiteral("1 on the shelf. Files are never copied or moved."));
    ASSERT_TRUE(shelf.clearShelfButton()->isEnabled());
    // Clicking Clear empties the shelf service itself, not only the label.
    shelf.clearShelfButton()->click();
    EXPECT_TRUE(widgetServices().shelf.items().isEmpty());

    // The notes name the calendar folder really read, wherever XDG_DATA_HOME puts it.
    test::FakeCalendarSource& source = widgetServices().calendarSource;
    // The fake source reports a folder under home, which the notes show with a tilde.
    source.setCalendarFolder(QDir::homePath() + QStringLiteral("/data/orvik/calendars"));
    WidgetExtraSettings calendar(store(), context.widgets, WidgetKind::nextEvent);
    // With calendars readable, only the general note shows; the access hint and no-calendars note
    // stay hidden.
    EXPECT_FALSE(calendar.calendarNote()->isHidden());
    EXPECT_TRUE(calendar.calendarHint()->isHidden());
    EXPECT_TRUE(calendar.noCalendarsNote()->isHidden());
    EXPECT_EQ(calendar.calendarNote()->text(),
              QStringLiteral("Events come from Evolution's local calendars and from .ics files in "
                             "~/data/orvik/calendars. All-day events aren't shown."));
    EXPECT_TRUE(calendar.noCalendarsText().contains(QLatin1String(" in ~/data/orvik/calendars.")));
    // The expected URL for every folder-opening button below.
    const QString folderURL = QUrl::fromLocalFile(source.calendarFolder()).toString();

    // No calendar at all: nothing to grant, but where calendars come from, and their folder.
    source.setHasCalendars(false);
    // The calendar service has to refresh before the notes see the source's new state.
    widgetServices().calendar.refresh();
    EXPECT_TRUE(calendar.calendarNote()->isHidden());
    EXPECT_TRUE(calendar.calendarHint()->isHidden());
    ASSERT_FALSE(calendar.noCalendarsNote()->isHidden());
    calendar.openCalendarFolderButton()->click();
    // The first click asks the source for the folder, creating it where missing, then opens its
    // URL.
    EXPECT_EQ(source.folderRequests(), 1) << "the folder is made where it is missing";
    ASSERT_FALSE(openedURLs.isEmpty());
    EXPECT_EQ(openedURLs.last(), folderURL);
    // A folder that cannot be made is not opened.
    source.setFolderCanBeMade(false);
    // The count of opened URLs before the click proves that nothing opens when the folder cannot
    // be made.
    const qsizetype opened = openedURLs.size();
    calendar.openCalendarFolderButton()->click();
    EXPECT_EQ(openedURLs.size(), opened);
    source.setFolderCanBeMade(true);

    // Calendars there, none readable: the access case, whose button opens the folder too.
    source.setHasCalendars(true);
    // With calendars present but access denied, only the hint shows.
    source.setAuthorization(platform::CalendarSource::Authorization::denied);
    widgetServices().calendar.refresh();
    ASSERT_TRUE(widgetServices().calendar.accessDenied());
    EXPECT_TRUE(calendar.calendarNote()->isHidden());
    EXPECT_TRUE(calendar.noCalendarsNote()->isHidden());
    EXPECT_FALSE(calendar.calendarHint()->isHidden());
    calendar.calendarHint()->button()->click();
    EXPECT_EQ(openedURLs.last(), folderURL);
    // Three requests: one per click above, counting the click whose folder could not be made.
    EXPECT_EQ(source.folderRequests(), 3);
}

// menuLabel drops the region, joins any sub-region with " / " and turns underscores into spaces,
// while chipLabel keeps only the city.
TEST(WorldClockEditorLabels, MenuAndChipLabels)
{
    EXPECT_EQ(WorldClockEditor::menuLabel(QStringLiteral("Europe/London")), QStringLiteral("London"));
    EXPECT_EQ(WorldClockEditor::menuLabel(QStringLiteral("America/Argentina/Buenos_Aires")),
              QStringLiteral("Argentina / Buenos Aires"));
    EXPECT_EQ(WorldClockEditor::menuLabel(QStringLiteral("America/New_York")), QStringLiteral("New York"));
    EXPECT_EQ(WorldClockEditor::chipLabel(QStringLiteral("America/New_York")), QStringLiteral("New York"));
    EXPECT_EQ(WorldClockEditor::chipLabel(QStringLiteral("America/Argentina/Buenos_Aires")),
              QStringLiteral("Buenos Aires"));
    // An id the system does not know shows the city of the system's zone.
    EXPECT_EQ(WorldClockEditor::chipLabel(QStringLiteral("Mars/Olympus_Mons")),
              WorldClockEditor::chipLabel(QString::fromUtf8(QTimeZone::systemTimeZone().id())));

    // Regions are sorted strictly, so there are no duplicates, and each zone id starts with its
    // region and a slash.
    const auto& catalogue = WorldClockEditor::zoneCatalogue();
    ASSERT_FALSE(catalogue.isEmpty());
    for (qsizetype index = 1; index < catalogue.size(); ++index)
        EXPECT_LT(catalogue.at(index - 1).first, catalogue.at(index).first);
    for (const auto& [region, zones] : catalogue) {
        for (const QString& zone : zones)
            EXPECT_TRUE(zone.startsWith(region + QLatin1Char('/'))) << zone.toStdString();
    }
    // Inside a region, zones follow full-id order, so "America/Argentina/Buenos_Aires" comes
    // before "America/Chicago".
    const auto america = std::find_if(catalogue.cbegin(), catalogue.cend(), [](const auto& pair) {
        return pair.first == QStringLiteral("America");
    });
    ASSERT_NE(america, catalogue.cend());
    EXPECT_LT(america->second.indexOf(QStringLiteral("America/Argentina/Buenos_Aires")),
              america->second.indexOf(QStringLiteral("America/Chicago")));
}

// Cities are picked from region submenus up to a cap of six. Duplicates are ignored, and removal
// saves even when nothing matches.
TEST_F(WidgetsPageTest, WorldClockEditorAddsAndRemovesCitiesUpToSix)
{
    WorldClockEditor editor(store());
    showWindow(editor, QSize(600, 120));
    const QStringList initial = store().settings().worldClockZones;
    // The fixture starts with four zones, so two picks reach the cap.
    ASSERT_EQ(initial.size(), 4);
    EXPECT_EQ(editor.chips()->items(), initial);
    EXPECT_TRUE(editor.addButton()->isEnabled());

    QMenu* menu = editor.addButton()->menu();
    // Walks the region submenus and triggers the first city with the given label, returning false
    // when none is found.
    const auto pick = [menu](const QString& region, const QString& label) {
        for (QAction* regionAction : menu->actions()) {
            if (regionAction->text() != region || !regionAction->menu())
                continue;
            for (QAction* city : regionAction->menu()->actions()) {
                if (city->text() == label) {
                    city->trigger();
                    return true;
                }
            }
        }
        return false;
    };
    takeSaves();
    ASSERT_TRUE(pick(QStringLiteral("Asia"), QStringLiteral("Kolkata")));
    ASSERT_TRUE(pick(QStringLiteral("America"), QStringLiteral("Argentina / Buenos Aires")));
    // Each pick saves once, and the new zone goes to the end of the list.
    EXPECT_EQ(takeSaves(), 2);
    EXPECT_EQ(store().settings().worldClockZones.size(), 6);
    EXPECT_EQ(store().settings().worldClockZones.last(), QStringLiteral("America/Argentina/Buenos_Aires"));
    // At six cities the add button is disabled.
    EXPECT_FALSE(editor.addButton()->isEnabled());
    EXPECT_EQ(diskSettings().worldClockZones, store().settings().worldClockZones);

    // A city already listed changes and saves nothing.
    WorldClockEditor::addZone(store(), QStringLiteral("Asia/Kolkata"));
    // Adding a city that is already listed causes no save.
    EXPECT_EQ(takeSaves(), 0);

    // Removing a chip takes its own id, enables the menu again and reaches the file.
    QWidget* chip = editor.chips()->chip(QStringLiteral("Asia/Kolkata"));
    // Chips are looked up by zone id, and their remove button by object name.
    ASSERT_NE(chip, nullptr);
    click(chip->findChild<QToolButton*>(QStringLiteral("FlowChips.removeButton")));
    EXPECT_FALSE(store().settings().worldClockZones.contains(QStringLiteral("Asia/Kolkata")));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    // After removal five zones reach the file, and the add menu is enabled again.
    EXPECT_EQ(diskSettings().worldClockZones.size(), 5);

    // Removal takes every copy and saves even when nothing matched.
    store().mutateSettings(
        [](DockSettings& settings) { settings.worldClockZones.append(QStringLiteral("Europe/London")); });
    // The settings were given a second "Europe/London", so the first removal must clear both
    // copies.
    takeSaves();
    WorldClockEditor::removeZone(store(), QStringLiteral("Europe/London"));
    EXPECT_FALSE(store().settings().worldClockZones.contains(QStringLiteral("Europe/London")));
    // This removal matches nothing, yet it still saves, which makes two saves in all.
    WorldClockEditor::removeZone(store(), QStringLiteral("Europe/London"));
    EXPECT_EQ(takeSaves(), 2);
}

// The world clock card's preview shrinks as cities are added, while the tile width stays at or
// below 150, with a small tolerance.
TEST_F(WidgetsPageTest, GalleryPreviewFollowsTheWorldClockWidth)
{
    WidgetsPage page(pageContext());
    WidgetGalleryCard* card = page.card(WidgetKind::worldClock);
    const double before = card->preview()->iconSize();
    WorldClockEditor::addZone(store(), QStringLiteral("Asia/Kolkata"));
    WorldClockEditor::addZone(store(), QStringLiteral("Africa/Cairo"));
    EXPECT_LT(card->preview()->iconSize(), before);
    EXPECT_LE(card->preview()->tileSize().width(), 150.01);
}

// With six world-clock cities the Customize popover still shows every label, chip and button
// whole (each city stays removable), and it grows when "Reset Size" appears.
TEST_F(WidgetsPageTest, TheCustomizePopoverFitsSixCitiesAndGrowsForResetSize)
{
    // One world clock item and six cities of varied name lengths fill the popover at its cap.
    clearWidgets();
    store().addWidget(WidgetKind::worldClock);
    const QStringList cities{"America/Argentina/Buenos_Aires",
                             "America/Los_Angeles",
                             "Asia/Kolkata",
                             "Asia/Ho_Chi_Minh",
                             "Africa/Johannesburg",
                             "Pacific/Auckland"};
    store().mutateSettings([&cities](DockSettings& settings) { settings.worldClockZones = cities; });
    WidgetsPage page(pageContext());
    showWindow(page, QSize(880, 1400));
    DockWidgetRow* row = page.rows().at(0);
    click(row->customizeButton());
    ASSERT_TRUE(row->showsOptions());
    // Run twice so events posted while the first pass runs, such as relayouts, are also handled
    // before sizes are read.
    QApplication::processEvents();
    QApplication::processEvents();
    PopoverWindow* popover = row->popover();
    auto* scroll = popover->findChild<QScrollArea*>(QStringLiteral("DockWidgetRow.options"));
    ASSERT_NE(scroll, nullptr);
    QWidget* content = scroll->widget();
    // The popover's scroll area is at least 360 wide, and its content is not narrower than its
    // minimum size hint.
    EXPECT_GE(scroll->width(), 360);
    EXPECT_GE(content->width(), content->minimumSizeHint().width());
    // "Whole" means visible with no clipping: the visible region's bounds equal the widget's own
    // rect.
    const auto shownWhole = [](QWidget* widget) {
        return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
    };
    // Labels that don't wrap must get at least their preferred width; wrapping labels may
    // legitimately be narrower.
    for (QLabel* label : content->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
    auto* chips = content->findChild<FlowChips*>();
    ASSERT_NE(chips, nullptr);
    for (const QString& city : cities) {
        QWidget* chip = chips->chip(city);
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(shownWhole(chip)) << city.toStdString();
    }
    QWidget* last = chips->chip(cities.last());
    auto* remove = last->findChild<QToolButton*>(QStringLiteral("FlowChips.removeButton"));
    ASSERT_TRUE(remove && shownWhole(remove));
    // Removing the last chip leaves the first five cities in their order.
    click(remove);
    EXPECT_EQ(store().settings().worldClockZones, cities.mid(0, 5));
    QApplication::processEvents();

    // A default size of its own brings "Reset Size": the popover makes room for it.
    auto* options = content->findChild<WidgetExtraSettings*>();
    ASSERT_NE(options, nullptr);
    // The height is recorded before Reset Size appears, so growth can be measured.
    const int height = scroll->height();
    QSlider* width = options->widthRow()->slider();
    width->setFocus();
    // End gives the world clock its own default width, which shows Reset Size. The scroll area
    // must grow to show it whole inside the popover.
    QTest::keyClick(width, Qt::Key_End);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(options->resetSizeButton()->isVisible());
    EXPECT_GT(scroll->height(), height);
    EXPECT_TRUE(shownWhole(options->resetSizeButton()));
    EXPECT_GE(popover->height(), scroll->height());
    saveScreenshot(*popover, QStringLiteral("settings-widget-popover.png"));
}

// A description shows whole however narrow its card: it wraps onto as many lines as it needs, and
// its card, with the row of the grid it stands in, grows to hold them.
TEST_F(WidgetsPageTest, GalleryDescriptionsWrapWholeInNarrowCards)
{
    // A 200-wide window forces narrow cards, and the 4000 height leaves room for every row.
    WidgetsPage page(pageContext());
    showWindow(page, QSize(200, 4000));
    // Each card's subtitle must equal the kind's subtitle, be tall enough for its wrapped text at
    // its width, and lie inside the card.
    for (const WidgetKind kind : allCases<WidgetKind>()) {
        SCOPED_TRACE(title(kind).toStdString());
        WidgetGalleryCard* card = page.card(kind);
        auto* description = card->findChild<QLabel*>(QStringLiteral("WidgetGalleryCard.subtitle"));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->text(), subtitle(kind));
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        EXPECT_TRUE(card->rect().contains(description->geometry()));
    }
    const QLabel* shelf =
        page.card(WidgetKind::shelf)->findChild<QLabel*>(QStringLiteral("WidgetGalleryCard.subtitle"));
    // At this width the shelf description takes at least three lines.
    EXPECT_GE(shelf->height(), 3 * shelf->fontMetrics().height()) << "three lines or more at this width";
}

// Renders the page with three dock widgets plus one added from the gallery and saves a screenshot.
TEST_F(WidgetsPageTest, ScreenshotWithFourWidgets)
{
    clearWidgets();
    // Filled readings give the widget tiles values to display.
    widgetServices().fillWithReadings();
    for (const WidgetKind kind : {WidgetKind::clock, WidgetKind::weather, WidgetKind::worldClock})
        store().addWidget(kind);
    QWidget window;
    // A dark-styled window with 28 px margins wraps the page for the screenshot.
    SettingsStyle::applyDark(window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* page = new WidgetsPage(pageContext(), &window);
    layout->addWidget(page);
    showWindow(window, QSize(692, 1700));
    // The fourth from the gallery: the clock's card then counts two.
    page->card(WidgetKind::clock)->add();
    ASSERT_EQ(page->rows().size(), 4);
    saveScreenshot(window, QStringLiteral("settings-widgets-page.png"));
    // The test's output is the screenshot, so it passes explicitly once the row count holds.
    SUCCEED();
}

} // namespace
