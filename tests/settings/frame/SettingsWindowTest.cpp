#include "platform/linux/themes/Symbols.h"
#include "settings/frame/DockPreviewHero.h"
#include "settings/frame/PageHeader.h"
#include "settings/frame/SettingsPage.h"
#include "settings/frame/SettingsSidebar.h"
#include "settings/frame/SettingsView.h"
#include "settings/frame/SettingsWindowController.h"
#include "settings/frame/SidebarButton.h"

#include "SettingsFixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <QStringList>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class SettingsWindowTest : public test::SettingsFixture {
protected:
    void TearDown() override
    {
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString storedPage() { return defaults().string(SettingsPages::defaultsKey); }

    QString headerTitle(SettingsView& view)
    {
        auto* title = view.findChild<QLabel*>(QStringLiteral("PageHeader.title"));
        return title ? title->text() : QString();
    }

    std::unique_ptr<SettingsView> m_view;
};

} // namespace

TEST_F(SettingsWindowTest, PagesAreBuiltFromTheirExactRawValuesOnly)
{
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
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_EQ(view.sidebar()->width(), 220);
    EXPECT_EQ(view.hero()->height(), 200);
    EXPECT_EQ(view.hero()->width(), 940 - 220 - 1);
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
        // The page's own class, or the placeholder of a page not built yet.
        const QString pageClass =
            QStringList{QStringLiteral("DockItemsPage"), QStringLiteral("WidgetsPage"),
                        QStringLiteral("ThemesPage"),    QStringLiteral("AppearancePage"),
                        QStringLiteral("IconsPage"),     QStringLiteral("BehaviorPage"),
                        QStringLiteral("ProfilesPage"),  QStringLiteral("GeneralPage")}
                .at(int(page));
        const QString content = view.pageContent()->objectName();
        EXPECT_TRUE(content == pageClass ||
                    content == QStringLiteral("PlaceholderPage.") + SettingsPages::rawValue(page))
            << content.toStdString();
        for (SettingsPage other : SettingsPages::all)
            EXPECT_EQ(view.sidebar()->button(other)->isSelected(), other == page);
        // The old page has left the window: one page, one header.
        EXPECT_EQ(view.findChildren<PageHeader*>().size(), 1);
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
    EXPECT_EQ(openView().page(), SettingsPage::profiles);
    EXPECT_EQ(headerTitle(*m_view), QStringLiteral("Profiles"));
    closeView();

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
    view.pageContent()->setMinimumHeight(3000);
    QCoreApplication::processEvents();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    QTest::mouseClick(view.sidebar()->button(SettingsPage::themes), Qt::LeftButton);
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
    QTest::mouseClick(view.sidebar()->button(SettingsPage::dock), Qt::LeftButton);
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(SettingsWindowTest, ControllerBuildsOnOpenRaisesWhenOpenAndDestroysOnClose)
{
    SettingsWindowController controller([this] { return context(); });
    QSignalSpy opened(&controller, &SettingsWindowController::opened);
    QSignalSpy closed(&controller, &SettingsWindowController::closed);
    EXPECT_FALSE(controller.isOpen());

    controller.open();
    ASSERT_TRUE(controller.isOpen());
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

    QTest::mouseClick(window->sidebar()->button(SettingsPage::icons), Qt::LeftButton);
    controller.close();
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
