// The settings window on a real X server with openbox: it maps at its fixed size, the real
// pointer (xdotool) clicks every sidebar entry, and hovering the live preview magnifies it.
#include "dock/view/DockLayout.h"
#include "dock/view/DockView.h"
#include "settings/frame/DockPreviewHero.h"
#include "settings/frame/SettingsPage.h"
#include "settings/frame/SettingsSidebar.h"
#include "settings/frame/SettingsView.h"
#include "settings/frame/SettingsWindowController.h"
#include "settings/frame/SidebarButton.h"

#include "SettingsFixture.h"
#include "XTestClient.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Waits up to 3 s. It returns an empty string on timeout or a crash, and otherwise the standard
// output, whatever the exit code. Callers here ignore the result or treat output they cannot parse
// as a failed read.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void moveMouse(const QPoint& global)
{
    // Moves the real pointer to global screen coordinates; only the X server sees it, and Qt
    // learns of it through ordinary events.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void click(const QPoint& global)
{
    // Moves first, because xdotool's click presses button 1 wherever the pointer is.
    moveMouse(global);
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

// The window's size as the X server has it.
QSize serverSize(WId window)
{
    const QString out =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)});
    // The X server reports the size as "Geometry: WxH". A missing match gives an invalid QSize,
    // which never equals 940 by 720, so waitUntil keeps polling.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

class SettingsWindowIntegrationTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // These tests need the xcb platform and a running window manager; they fail early without
        // them.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_x.waitForWindowManager());
        QList<DockItem> items;
        // Five apps and the trash, without a separator.
        for (const char* name : {"files", "browser", "editor", "music", "terminal"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
    }

    test::XTestClient m_x;
};

} // namespace

TEST_F(SettingsWindowIntegrationTest, MapsAtItsSizeFollowsRealClicksAndMagnifiesUnderTheRealPointer)
{
    SettingsWindowController controller([this] { return context(); });
    controller.open();
    SettingsView* window = controller.window();
    ASSERT_NE(window, nullptr);
    // Polls for up to 10 s until the X server itself reports the window at 940 by 720. On failure
    // the message shows the last size seen.
    ASSERT_TRUE(test::waitUntil(
        [&] { return window->isVisible() && serverSize(window->winId()) == QSize(940, 720); }, 10000))
        << "server size " << serverSize(window->winId()).width() << "x"
        << serverSize(window->winId()).height();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }, 5000));

    // Each click goes through the real pointer. The wait passes only when both the stored default
    // and the shown page have changed.
    for (SettingsPage page : SettingsPages::all) {
        SidebarButton* button = window->sidebar()->button(page);
        click(button->mapToGlobal(button->rect().center()));
        EXPECT_TRUE(test::waitUntil([&] {
            return defaults().string(SettingsPages::defaultsKey) == SettingsPages::rawValue(page) &&
                   window->page() == page;
        })) << SettingsPages::rawValue(page).toStdString();
    }

    DockView& dock = window->hero()->dockView();
    // Rebuilds the preview's bottom layout to find the second tile's resting centre, scaled to
    // widget pixels by viewScale.
    DockLayout layout;
    layout.setContent(dock.shownEntries(), store().settings(), DockPosition::bottom);
    std::vector<DockLayoutTile> tiles;
    layout.place(layout.scales(), dock.logicalSize(), tiles);
    const QString second = dock.shownEntries()[1].id;
    moveMouse(dock.mapToGlobal((tiles[1].frame.center() * dock.viewScale()).toPoint()));
    EXPECT_TRUE(test::waitUntil([&] { return dock.hoveredId() == second; }));
    EXPECT_GT(dock.targetScale(second), 1.3);
    settle();
    window->repaint();
    // Let the X server take the frame before it is read back.
    test::waitUntil([] { return false; }, 300);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, window->geometry().x(), window->geometry().y(), 940, 720)
        .save(QCoreApplication::applicationDirPath() + QStringLiteral("/settings-x11.png"));

    // Off the preview: the tiles rest again.
    moveMouse(window->sidebar()->mapToGlobal(QPoint(100, 600)));
    EXPECT_TRUE(test::waitUntil([&] { return dock.hoveredId().isEmpty(); }));

    // Opening again keeps the one window.
    controller.open();
    EXPECT_EQ(controller.window(), window);
    controller.close();
    EXPECT_TRUE(test::waitUntil([&] { return !controller.isOpen(); }));
}
