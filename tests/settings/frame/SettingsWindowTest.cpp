/*
 * Tests the settings window as a whole: page raw values, titles and symbols, and the fixed dark
 * layout. It checks that sidebar clicks store the chosen page in defaults and swap the page
 * content, and how a stored page is restored. It also covers the controller's open, raise and
 * close lifecycle, wheel handling, popup styling, the words shown, button roles, and whether the
 * widget gallery's texts fit. SettingsWindowTest keeps at most one view in m_view; openView
 * replaces it, and closeView also flushes deferred deletes so the old widgets are gone before the
 * next view. The helpers turn the wheel as the window system would, find visible controls, and
 * measure lightness and readable text in rendered or live widgets.
 */
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/WidgetTileView.h"
#include "settings/frame/DockPreviewHero.h"
#include "settings/frame/PageHeader.h"
#include "settings/frame/SettingsPage.h"
#include "settings/frame/SettingsSidebar.h"
#include "settings/frame/SettingsView.h"
#include "settings/frame/SettingsWindowController.h"
#include "settings/frame/SidebarButton.h"
#include "settings/pages/profiles/ProfileCard.h"
#include "settings/pages/profiles/ProfilesPage.h"
#include "settings/pages/widgets/WidgetExtraSettings.h"
#include "settings/pages/widgets/WidgetGalleryCard.h"
#include "widgets/tiles/WidgetTile.h"
#include "widgets/tiles/WorldClockTile.h"

#include "SettingsFixture.h"
#include "settings/pages/SettingsPagesFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvik;

namespace {

class SettingsWindowTest : public test::SettingsFixture {
protected:
    void TearDown() override
    {
        // Resets the view before the fixture tears down the context it was built from.
        m_view.reset();
        SettingsFixture::TearDown();
    }

    SettingsView& openView()
    {
        m_view = std::make_unique<SettingsView>(context());
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }

    void closeView()
    {
        m_view.reset();
        // Widgets removed with deleteLater are destroyed only when deferred deletes are processed,
        // so they are flushed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Empty when nothing has been stored under the page key.
    QString storedPage() { return defaults().string(SettingsPages::defaultsKey); }

    // Turns the wheel over the middle of `target` as the window system does: a spontaneous
    // event to its window, which finds the widget under the pointer itself.
    static void turnWheel(QWidget& target, int angle)
    {
        QWidget* window = target.window();
        const QPointF middle = QRectF(target.rect()).center();
        // Sets the window-local and global positions to the target's middle and the vertical angle
        // to `angle`. One notch is 120; negative turns downwards.
        QWheelEvent wheel(target.mapTo(window, middle), target.mapToGlobal(middle), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Marked spontaneous and sent to the QWindow, so Qt routes it to the widget under the
        // position as it would real input, rather than handing it to `target` directly.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QCoreApplication::sendEvent(window->windowHandle(), &wheel);
        QCoreApplication::processEvents();
    }

    // The first control of type T on the page whose middle shows in the page's viewport.
    template <typename T> static T* shownControl(SettingsView& view)
    {
        QWidget* viewport = view.scrollArea()->viewport();
        for (T* control : view.pageContent()->findChildren<T*>()) {
            // Hidden controls and scroll bars are skipped whatever T is.
            if (!control->isVisible() || qobject_cast<QScrollBar*>(control))
                continue;
            const QPoint middle = control->mapTo(viewport, control->rect().center());
            // The viewport's bottom 20 px are excluded, so the control's middle is clearly inside.
            // The first match in findChildren order wins.
            if (viewport->rect().adjusted(0, 0, 0, -20).contains(middle))
                return control;
        }
        return nullptr;
    }

    // How light a picture is on average, 0 (black) to 255 (white), over its opaque pixels.
    static double meanLightness(const QImage& image)
    {
        double sum = 0;
        int count = 0;
        // Samples every second pixel in each direction. Pixels with alpha below 200 are ignored,
        // and an image with no opaque sample gives 0.
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.alpha() < 200)
                    continue;
                sum += colour.lightness();
                ++count;
            }
        }
        return count ? sum / count : 0;
    }

    // The window with a menu or dialog drawn where it stands on the screen, for a person to look at.
    static void saveScreenshotWith(QWidget& window, QWidget& popup, const QString& name)
    {
        // Drawn at twice the window's size with a device pixel ratio of 2, for a sharp picture.
        QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const QPoint at = window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0)));
        // Clamps the popup's position so the whole popup lands inside the image. std::max(0, …)
        // keeps the clamp's upper bound from dropping below 0 when the popup is larger than the
        // window.
        const QPoint inside(std::clamp(at.x(), 0, std::max(0, window.width() - popup.width())),
                            std::clamp(at.y(), 0, std::max(0, window.height() - popup.height())));
        popup.render(&painter, inside, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.end();
        image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    }

    // Every text a person reads in `root`: labels, buttons, menu entries, list entries, field
    // placeholders and tooltips.
    static QStringList readableTexts(QWidget& root)
    {
        QStringList texts;
        QList<QWidget*> widgets = root.findChildren<QWidget*>();
        // The root is scanned too, so its own tooltip and title are included.
        widgets.prepend(&root);
        for (QWidget* widget : widgets) {
            texts << widget->toolTip() << widget->windowTitle();
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                texts << button->text();
            if (auto* field = qobject_cast<QLineEdit*>(widget))
                texts << field->placeholderText();
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
            }
            for (QAction* action : widget->actions())
                texts << action->text() << action->toolTip();
        }
        // Menu actions are read again here; a repeated text is harmless because each text is only
        // matched.
        for (QMenu* menu : root.findChildren<QMenu*>()) {
            for (QAction* action : menu->actions())
                texts << action->text() << action->toolTip();
        }
        // Empty strings are dropped so the callers check only real text.
        texts.removeAll(QString());
        return texts;
    }

    QString headerTitle(SettingsView& view)
    {
        auto* title = view.findChild<QLabel*>(QStringLiteral("PageHeader.title"));
        // Empty when the page has no header title label.
        return title ? title->text() : QString();
    }

    std::unique_ptr<SettingsView> m_view;
};

} // namespace

TEST_F(SettingsWindowTest, PagesAreBuiltFromTheirExactRawValuesOnly)
{
    // In the order of SettingsPages::all; the round trip through rawValue and fromRawValue must
    // match this list exactly.
    const QStringList raw = {QStringLiteral("dock"),     QStringLiteral("widgets"),
                             QStringLiteral("themes"),   QStringLiteral("appearance"),
                             QStringLiteral("icons"),    QStringLiteral("behavior"),
                             QStringLiteral("profiles"), QStringLiteral("general")};
    ASSERT_EQ(SettingsPages::all.size(), size_t(raw.size()));
    for (size_t i = 0; i < SettingsPages::all.size(); ++i) {
        const SettingsPage page = SettingsPages::all[i];
        EXPECT_EQ(SettingsPages::rawValue(page), raw[int(i)]);
        EXPECT_EQ(SettingsPages::fromRawValue(raw[int(i)]), page);
        // Every page's symbol draws something (a themed icon or a built-in glyph).
        const QImage symbol = platform::Symbols::pixmap(SettingsPages::symbol(page), 16, Qt::white).toImage();
        bool drawn = false;
        for (int y = 0; y < symbol.height() && !drawn; ++y) {
            for (int x = 0; x < symbol.width() && !drawn; ++x)
                drawn = symbol.pixelColor(x, y).alpha() > 0;
        }
        EXPECT_TRUE(drawn) << SettingsPages::symbol(page).toStdString();
    }
    // fromRawValue matches exactly: other case, surrounding spaces, an empty string and near names
    // all give nullopt.
    for (const char* other : {"Dock", "DOCK", "", " dock", "dock ", "general2", "Profiles"})
        EXPECT_EQ(SettingsPages::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;

    EXPECT_EQ(SettingsPages::title(SettingsPage::behavior), QStringLiteral("Behavior"));
    EXPECT_EQ(SettingsPages::symbol(SettingsPage::behavior), QStringLiteral("cursorarrow.motionlines"));
    EXPECT_EQ(SettingsPages::subtitle(SettingsPage::behavior),
              QStringLiteral("Position, hiding, displays and interactions"));
    EXPECT_EQ(SettingsPages::subtitle(SettingsPage::widgets),
              QStringLiteral("Add live little extras to your dock"));
    EXPECT_EQ(SettingsPages::symbol(SettingsPage::widgets), QStringLiteral("square.grid.2x2.fill"));
}

TEST_F(SettingsWindowTest, WindowIsFixedAndDarkWithSidebarPreviewAndPage)
{
    SettingsView& view = openView();
    EXPECT_EQ(view.size(), QSize(940, 720));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_EQ(view.sidebar()->width(), 220);
    EXPECT_EQ(view.hero()->height(), 200);
    // The hero fills the width beside the sidebar less one pixel: 940 − 220 − 1 = 719.
    EXPECT_EQ(view.hero()->width(), 940 - 220 - 1);
    // The page scroll area starts one pixel below the 200 px hero and reaches the window's last
    // row, 719.
    EXPECT_EQ(view.scrollArea()->geometry().top(), 201);
    EXPECT_EQ(view.scrollArea()->geometry().bottom(), 719);
    // Dark: light text on the window's own background.
    EXPECT_LT(view.palette().color(QPalette::Window).lightness(), 40);
    EXPECT_GT(view.palette().color(QPalette::WindowText).lightness(), 200);
    // The sidebar's rows, in page order, under the header.
    int previousTop = 0;
    for (SettingsPage page : SettingsPages::all) {
        SidebarButton* button = view.sidebar()->button(page);
        ASSERT_NE(button, nullptr);
        EXPECT_GT(button->geometry().top(), previousTop);
        previousTop = button->geometry().top();
        EXPECT_EQ(button->text(), SettingsPages::title(page));
    }
    EXPECT_NE(view.sidebar()->findChild<QLabel*>(QStringLiteral("SettingsSidebar.icon")), nullptr);
}

TEST_F(SettingsWindowTest, FirstStartShowsDockAndEverySidebarClickStoresAndShowsItsPage)
{
    SettingsView& view = openView();
    EXPECT_EQ(view.page(), SettingsPage::dock);
    EXPECT_TRUE(view.sidebar()->button(SettingsPage::dock)->isSelected());
    EXPECT_EQ(headerTitle(view), QStringLiteral("Dock"));
    // Only a click stores a page, so a fresh window leaves the key absent.
    EXPECT_FALSE(defaults().contains(SettingsPages::defaultsKey)); // opening alone stores nothing

    for (SettingsPage page : SettingsPages::all) {
        if (page == SettingsPage::dock)
            continue;
        SidebarButton* button = view.sidebar()->button(page);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(storedPage(), SettingsPages::rawValue(page));
        EXPECT_EQ(view.page(), page);
        EXPECT_EQ(headerTitle(view), SettingsPages::title(page));
        ASSERT_NE(view.pageContent(), nullptr);
        // Indexed by int(page), so this list must follow the enum's values, which run in the order
        // of SettingsPages::all.
        const QString pageClass =
            QStringList{QStringLiteral("DockItemsPage"), QStringLiteral("WidgetsPage"),
                        QStringLiteral("ThemesPage"),    QStringLiteral("AppearancePage"),
                        QStringLiteral("IconsPage"),     QStringLiteral("BehaviorPage"),
                        QStringLiteral("ProfilesPage"),  QStringLiteral("GeneralPage")}
                .at(int(page));
        EXPECT_EQ(view.pageContent()->objectName(), pageClass);
        for (SettingsPage other : SettingsPages::all)
            EXPECT_EQ(view.sidebar()->button(other)->isSelected(), other == page);
        // The old page has left the window: one page, one header.
        EXPECT_EQ(view.findChildren<PageHeader*>().size(), 1);
        // Deferred deletes are flushed before the screenshot, so the removed page cannot appear in
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::SettingsFixture::saveScreenshot(
            view, QStringLiteral("settings-%1.png").arg(SettingsPages::rawValue(page)));
    }
    QSignalSpy pageChanges(&view, &SettingsView::pageChanged);
    QWidget* content = view.pageContent();
    // Clicking the page already shown stores it again (whatever was stored meanwhile) but keeps
    // the page as it is.
    defaults().set(SettingsPages::defaultsKey, QStringLiteral("themes"));
    QTest::mouseClick(view.sidebar()->button(SettingsPage::general), Qt::LeftButton);
    EXPECT_EQ(storedPage(), QStringLiteral("general"));
    EXPECT_EQ(view.pageContent(), content);
    EXPECT_EQ(pageChanges.size(), 0);

    QTest::mouseClick(view.sidebar()->button(SettingsPage::dock), Qt::LeftButton);
    EXPECT_EQ(storedPage(), QStringLiteral("dock"));
    test::SettingsFixture::saveScreenshot(view, QStringLiteral("settings-dock.png"));
}

TEST_F(SettingsWindowTest, StoredPageIsShownAgainAndAnythingElseShowsDock)
{
    openView();
    QTest::mouseClick(m_view->sidebar()->button(SettingsPage::profiles), Qt::LeftButton);
    closeView();
    // A new view shows the page the previous one stored.
    EXPECT_EQ(openView().page(), SettingsPage::profiles);
    EXPECT_EQ(headerTitle(*m_view), QStringLiteral("Profiles"));
    closeView();

    // Wrong case, an unknown name, an integer and a boolean each fall back to the dock page.
    for (const QVariant& stored : {QVariant(QStringLiteral("Profiles")), QVariant(QStringLiteral("sidebar")),
                                   QVariant(qint64(3)), QVariant(true)}) {
        defaults().set(SettingsPages::defaultsKey, stored);
        EXPECT_EQ(openView().page(), SettingsPage::dock) << stored.toString().toStdString();
        EXPECT_EQ(headerTitle(*m_view), QStringLiteral("Dock"));
        closeView();
    }
}

TEST_F(SettingsWindowTest, ANewPageStartsAtItsTop)
{
    SettingsView& view = openView();
    // A 3000 px minimum height forces the page to scroll, so the bar can be moved off 0.
    view.pageContent()->setMinimumHeight(3000);
    QCoreApplication::processEvents();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    // Both a new page and the return to dock start scrolled to the top.
    QTest::mouseClick(view.sidebar()->button(SettingsPage::themes), Qt::LeftButton);
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
    QTest::mouseClick(view.sidebar()->button(SettingsPage::dock), Qt::LeftButton);
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(SettingsWindowTest, ControllerBuildsOnOpenRaisesWhenOpenAndDestroysOnClose)
{
    // The controller builds every window from the fixture's context through this factory.
    SettingsWindowController controller([this] { return context(); });
    QSignalSpy opened(&controller, &SettingsWindowController::opened);
    QSignalSpy closed(&controller, &SettingsWindowController::closed);
    EXPECT_FALSE(controller.isOpen());

    controller.open();
    ASSERT_TRUE(controller.isOpen());
    // A QPointer goes null when the window is destroyed, which shows that close really deletes it.
    QPointer<SettingsView> window = controller.window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), QSize(940, 720));

    // Opening again raises the same window.
    window->showMinimized();
    controller.open();
    EXPECT_EQ(controller.window(), window.data());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(opened.size(), 1);

    // Picks the icons page so the reopened window can prove it restores the last choice.
    QTest::mouseClick(window->sidebar()->button(SettingsPage::icons), Qt::LeftButton);
    controller.close();
    // close deletes the window through deferred deletion, hence the flush before checking the
    // QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(closed.size(), 1);

    // A new window, on the page last chosen.
    controller.open();
    ASSERT_TRUE(controller.isOpen());
    EXPECT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->page(), SettingsPage::icons);
    EXPECT_EQ(opened.size(), 2);
    controller.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Over a slider or a drop-down the wheel scrolls the page and leaves the setting alone; a
// control takes the wheel only once it has the keyboard focus.
TEST_F(SettingsWindowTest, TheWheelScrollsThePageAndEditsOnlyAFocusedControl)
{
    SettingsView& view = openView();
    // The window must be active for setFocus to give the slider keyboard focus later.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setPage(SettingsPage::appearance);
    QCoreApplication::processEvents();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QSlider* slider = shownControl<QSlider>(view);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus); // a click or Tab, never the wheel
    const DockSettings before = store().settings();
    const int position = slider->value();
    // Clears the save count, so the check after the wheel turn sees only saves it caused.
    takeSaves();

    // One notch down over an unfocused slider: the settings, save count and value stay as they
    // were, and the page scrolls instead.
    turnWheel(*slider, -120);
    EXPECT_EQ(store().settings(), before);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_EQ(slider->value(), position);
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_GT(bar->value(), 0);

    // The bar goes back to 0, so a focused slider can be shown to take the wheel without scrolling
    // the page.
    bar->setValue(0);
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());
    // Turns the way that can still change the value: down if the slider is already at its maximum,
    // otherwise up.
    turnWheel(*slider, position == slider->maximum() ? -120 : 120);
    EXPECT_NE(slider->value(), position);
    EXPECT_NE(store().settings(), before);
    EXPECT_EQ(bar->value(), 0);

    // The same for the drop-down of the Behavior page.
    store().mutateSettings([](DockSettings& settings) {
        settings.autoHide = true;
        settings.screenMode = DockScreenMode::followMouse;
    });
    view.setPage(SettingsPage::behavior);
    QCoreApplication::processEvents();
    bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QComboBox* picker = view.pageContent()->findChild<QComboBox*>();
    ASSERT_TRUE(picker && picker->isVisible());
    // Scrolls the drop-down into view with a 150 px vertical margin, so its middle is in the
    // viewport when the wheel turns.
    view.scrollArea()->ensureWidgetVisible(picker, 0, 150);
    QCoreApplication::processEvents();
    const DockSettings behaviour = store().settings();
    const int index = picker->currentIndex();
    const int start = bar->value();
    // Down unless the page is already at its bottom, so the page can always move.
    const int down = start < bar->maximum() ? -120 : 120;
    takeSaves();
    turnWheel(*picker, down);
    EXPECT_EQ(store().settings(), behaviour);
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_EQ(picker->currentIndex(), index);
    EXPECT_NE(bar->value(), start);
    // Turning back the other way must not change the selection either.
    turnWheel(*picker, -down);
    EXPECT_EQ(picker->currentIndex(), index);
    EXPECT_EQ(store().settings(), behaviour);
}

// Each page has its own symbol in the sidebar: no two rows look alike.
TEST_F(SettingsWindowTest, EverySidebarSymbolIsDistinct)
{
    QList<QImage> drawn;
    for (SettingsPage page : SettingsPages::all) {
        // Each symbol is compared with all the earlier ones; any two identical images fail and
        // name both pages.
        const QImage symbol = platform::Symbols::pixmap(SettingsPages::symbol(page), 28, Qt::white).toImage();
        for (int other = 0; other < drawn.size(); ++other)
            EXPECT_NE(symbol, drawn.at(other))
                << SettingsPages::rawValue(page).toStdString() << " looks like "
                << SettingsPages::rawValue(SettingsPages::all[other]).toStdString();
        drawn.append(symbol);
    }
}

// Menus, drop-down lists and dialogs are as dark and readable as the window, and a dialog is
// wide enough for its whole title. The screenshots show them over the window.
TEST_F(SettingsWindowTest, MenusDropDownsAndDialogsAreDarkReadableAndWhole)
{
    SettingsView& view = openView();
    view.setPage(SettingsPage::profiles);
    QCoreApplication::processEvents();
    auto* profiles = qobject_cast<ProfilesPage*>(view.pageContent());
    ASSERT_NE(profiles, nullptr);

    profiles->beginNewProfile();
    QDialog* dialog = profiles->newProfileDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New profile"));
    // The dialog must be at least 160 px wider than its title's text.
    EXPECT_GE(dialog->width(), QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle()) + 160);
    EXPECT_GE(dialog->font().pixelSize(), 13);
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("ProfilesPage.newProfileDialog.title"));
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(heading->width(), heading->sizeHint().width());
    // An average lightness below 90 means a dark popup, and text lightness above 180 means it
    // reads as light on dark.
    EXPECT_LT(meanLightness(dialog->grab().toImage()), 90);
    EXPECT_GT(dialog->palette().color(QPalette::WindowText).lightness(), 180);
    saveScreenshotWith(view, *dialog, QStringLiteral("settings-dialog.png"));
    dialog->reject();

    ASSERT_FALSE(profiles->cards().isEmpty());
    QMenu* menu = profiles->cards().first()->profileMenu();
    // Opens the first profile card's menu at a fixed point over the page area.
    menu->popup(view.mapToGlobal(QPoint(600, 320)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_LT(meanLightness(menu->grab().toImage()), 90);
    EXPECT_GT(menu->palette().color(QPalette::WindowText).lightness(), 180);
    EXPECT_GE(menu->font().pixelSize(), 13);
    saveScreenshotWith(view, *menu, QStringLiteral("settings-menu.png"));
    menu->hide();

    view.setPage(SettingsPage::behavior);
    QCoreApplication::processEvents();
    QComboBox* picker = view.pageContent()->findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    picker->showPopup();
    // The drop-down's list lives in its own top-level popup window, which is what gets grabbed.
    QWidget* list = picker->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_LT(meanLightness(list->grab().toImage()), 90);
    EXPECT_GT(picker->view()->palette().color(QPalette::Text).lightness(), 180);
    saveScreenshotWith(view, *list, QStringLiteral("settings-drop-down.png"));
    picker->hidePopup();
}

// What the window shows names Linux's own things: no Finder, macOS or Mac.
TEST_F(SettingsWindowTest, NoTextNamesAnotherSystemsParts)
{
    // Word boundaries keep "Mac" from matching inside longer words.
    static const QRegularExpression otherSystem(
        QStringLiteral("\\b(Finder|macOS|Mac|System Events|AirPods|menu bar|System Settings)\\b"));
    SettingsView& view = openView();
    for (SettingsPage page : SettingsPages::all) {
        view.setPage(page);
        QCoreApplication::processEvents();
        for (const QString& text : readableTexts(view))
            EXPECT_FALSE(otherSystem.match(text).hasMatch())
                << SettingsPages::rawValue(page).toStdString() << ": " << text.toStdString();
    }
    // And the options of every kind of widget (the widget rows' popovers).
    for (const WidgetKind kind : allCases<WidgetKind>()) {
        // Each widget kind's options are built on their own, outside any window, and scanned the
        // same way.
        WidgetExtraSettings options(store(), context().widgets, kind);
        for (const QString& text : readableTexts(options))
            EXPECT_FALSE(otherSystem.match(text).hasMatch()) << text.toStdString();
    }
}

// Resetting the look is drawn as the window's destructive button; saving a look and making a
// profile as its accent button, with a symbol that shows on the accent.
TEST_F(SettingsWindowTest, PageActionsUseTheWindowsOwnButtonStyles)
{
    SettingsView& view = openView();
    const struct {
        SettingsPage page;
        const char* button;
        SettingsButton::Role role;
    } cases[] = {{SettingsPage::appearance, "AppearancePage.resetButton", SettingsButton::Role::destructive},
                 {SettingsPage::themes, "ThemesPage.saveCurrentLookButton", SettingsButton::Role::accent},
                 {SettingsPage::profiles, "ProfilesPage.newProfileButton", SettingsButton::Role::accent}};
    for (const auto& c : cases) {
        view.setPage(c.page);
        QCoreApplication::processEvents();
        auto* button = view.pageContent()->findChild<SettingsButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->role(), c.role) << c.button;
        // A width at least the size hint means the button's text is not cut off.
        EXPECT_GE(button->width(), button->sizeHint().width()) << c.button;
    }
}

// The window opens at its one size, its default and its least: there every card of the widget
// gallery shows its title and description whole, and the world clocks' preview every city's
// name inside its tile, for the cities a first start has and for six long ones.
class SettingsWindowGalleryTest : public test::SettingsPagesFixture {};

TEST_F(SettingsWindowGalleryTest, EveryCardShowsItsTextsAndCitiesWhole)
{
    const QStringList sixLong{"America/Argentina/Buenos_Aires",
                              "America/Los_Angeles",
                              "Asia/Ho_Chi_Minh",
                              "Africa/Johannesburg",
                              "Pacific/Auckland",
                              "Europe/Istanbul"};
    // Runs once with the default city list and once with six long zone names.
    for (const QStringList& cities : {DockSettings().worldClockZones, sixLong}) {
        SCOPED_TRACE(cities.join(u' ').toStdString());
        store().mutateSettings([&cities](DockSettings& settings) { settings.worldClockZones = cities; });
        // A fresh view for each city list, destroyed at the end of the iteration.
        SettingsView view(pageContext());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setPage(SettingsPage::widgets);
        QApplication::processEvents();
        const QList<WidgetGalleryCard*> cards = view.pageContent()->findChildren<WidgetGalleryCard*>();
        // The gallery shows 16 cards.
        ASSERT_EQ(cards.size(), 16);
        for (WidgetGalleryCard* card : cards) {
            for (QLabel* label : card->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(card) || label->text().isEmpty())
                    continue;
                const QRect room = label->contentsRect();
                // Measures the text inside the label's own contents rect with its alignment, plus
                // word wrap if the label wraps. The needed box must fit in both directions, and
                // the label must lie within its card.
                const QRect needed =
                    QFontMetrics(label->font())
                        .boundingRect(room,
                                      int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                      label->text());
                EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
                EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
                EXPECT_TRUE(card->rect().contains(label->geometry())) << label->text().toStdString();
            }
        }

        // Starts from the first card's preview and switches to the world clock card's preview when
        // the loop finds it.
        WidgetTileView* preview = view.pageContent()->findChild<WidgetGalleryCard*>()->preview();
        for (WidgetGalleryCard* card : cards) {
            if (card->kind() == WidgetKind::worldClock)
                preview = card->preview();
        }
        const TileLayout layout =
            WidgetTile::layout(preview->tileFrame(), preview->tileParams(), store().settings());
        QStringList names;
        for (const WorldClockTile::Zone& zone : WorldClockTile::shownZones(cities, false))
            names.append(WorldClockTile::cityName(zone.identifier));
        // Each configured city must be shown; none may be dropped for lack of room.
        ASSERT_EQ(names.size(), cities.size());
        const QList<WorldClockTile::Column> columns = WorldClockTile::columns(layout, names, preview);
        const QPainterPath outline = ContinuousRoundedRect::path(layout.box, layout.radius);
        for (qsizetype i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names.at(i).toStdString());
            const WorldClockTile::Column& column = columns.at(i);
            const QFontMetricsF metrics(dockFont(column.labelSize, QFont::Medium, preview), preview);
            const double advance = metrics.horizontalAdvance(names.at(i));
            EXPECT_LE(advance, column.label.width());
            // The name's glyphs where they stand: centred in the label on one line.
            const QPointF baseline(column.label.center().x() - advance / 2,
                                   column.label.center().y() - metrics.height() / 2 + metrics.ascent());
            const QRectF glyphs = metrics.tightBoundingRect(names.at(i)).translated(baseline);
            // The glyphs' tight box must lie inside the tile's rounded outline, not only inside
            // its label.
            EXPECT_TRUE(outline.contains(glyphs));
        }
        // Screenshots are saved for the default cities only.
        if (cities == sixLong)
            continue;
        // The gallery's first cards down to the weather's, and its last ones with the world
        // clocks, for a person to look at.
        const auto cardOf = [&cards](WidgetKind kind) {
            // The result is dereferenced without a check, so every kind asked for must have a
            // card.
            return *std::ranges::find_if(cards, [kind](WidgetGalleryCard* card) { return card->kind() == kind; });
        };
        view.scrollArea()->ensureWidgetVisible(cardOf(WidgetKind::weather), 0, 20);
        QApplication::processEvents();
        saveScreenshot(view, QStringLiteral("settings-widget-gallery.png"));
        view.scrollArea()->ensureWidgetVisible(cardOf(WidgetKind::shelf), 0, 20);
        QApplication::processEvents();
        saveScreenshot(view, QStringLiteral("settings-widget-gallery-clocks.png"));
    }
}
