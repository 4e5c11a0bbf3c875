// The room panels keep, read from a real X server with openbox: struts of panel windows as
// they come, change and go, the window manager's work area where no strut explains it, and the
// dock's own windows never counted.
#include "platform/linux/x11/XcbWorkArea.h"

#include "platform/linux/x11/XcbPanelWindows.h"

#include "ChildProcess.h"
#include "PointerDrive.h"
#include "XTestClient.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvik;
using platform::WorkArea;
using test::waitUntil;

namespace {

using Band = WorkArea::Reservation;

std::string describe(const QList<Band>& bands)
{
    std::string text;
    for (const Band& band : bands)
        text += QStringLiteral("[%1: %2,%3 %4x%5] ")
                    .arg(band.edge)
                    .arg(band.rect.x())
                    .arg(band.rect.y())
                    .arg(band.rect.width())
                    .arg(band.rect.height())
                    .toStdString();
    return text;
}

class WorkAreaIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_x.waitForWindowManager());
        m_size = QGuiApplication::primaryScreen()->geometry().size();
    }
    void TearDown() override
    {
        for (const std::uint32_t window : std::as_const(m_windows))
            m_x.destroy(window);
    }

    // A panel window with `partial` as its _NET_WM_STRUT_PARTIAL.
    std::uint32_t panel(const QList<std::uint32_t>& partial)
    {
        const std::uint32_t window = m_x.create({"panel", "Panel", 0, "_NET_WM_WINDOW_TYPE_DOCK", {}, 0, {}});
        m_x.setCardinals(window, "_NET_WM_STRUT_PARTIAL", partial);
        m_windows << window;
        return window;
    }

    bool awaitBands(WorkArea& area, const QList<Band>& expected, int timeoutMs = 3000)
    {
        return waitUntil([&] { return area.reservations() == expected; }, timeoutMs);
    }

    test::XTestClient m_x;
    QSize m_size;
    QList<std::uint32_t> m_windows;
};

} // namespace

TEST_F(WorkAreaIntegrationTest, PanelStrutsAreFollowedAsPanelsComeChangeAndGo)
{
    platform::XcbWorkArea area;
    const int w = m_size.width();
    const int h = m_size.height();
    ASSERT_TRUE(awaitBands(area, {})) << describe(area.reservations());

    // A bottom taskbar along the whole edge, then one along part of it, then a left bar.
    const std::uint32_t taskbar = panel({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, std::uint32_t(w - 1)});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(0, h - 30, w, 30)}}))
        << describe(area.reservations());
    m_x.setCardinals(taskbar, "_NET_WM_STRUT_PARTIAL", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 200, 599});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(200, h - 40, 400, 40)}}))
        << describe(area.reservations());
    // The older strut keeps a whole edge.
    m_x.setCardinals(taskbar, "_NET_WM_STRUT_PARTIAL", {});
    m_x.setCardinals(taskbar, "_NET_WM_STRUT", {48, 0, 0, 0});
    EXPECT_TRUE(awaitBands(area, {{Qt::LeftEdge, QRect(0, 0, 48, h)}})) << describe(area.reservations());

    m_x.destroy(taskbar);
    m_windows.removeAll(taskbar);
    EXPECT_TRUE(awaitBands(area, {})) << describe(area.reservations());
}

TEST_F(WorkAreaIntegrationTest, TheWindowManagersWorkAreaAddsOnlyWhatNoStrutExplains)
{
    platform::XcbWorkArea area;
    const int w = m_size.width();
    const int h = m_size.height();
    ASSERT_TRUE(awaitBands(area, {})) << describe(area.reservations());

    // A toolbar the window manager draws itself and keeps room for without a strut (fluxbox).
    m_x.setCardinals(m_x.rootWindow(), "_NET_WORKAREA", {0, 0, std::uint32_t(w), std::uint32_t(h - 20)});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(0, h - 20, w, 20)}}))
        << describe(area.reservations());

    // A panel whose strut the work area reflects: only the panel's own stretch is kept.
    panel({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 100, 399});
    m_x.setCardinals(m_x.rootWindow(), "_NET_WORKAREA", {0, 0, std::uint32_t(w), std::uint32_t(h - 30)});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(100, h - 30, 300, 30)}}))
        << describe(area.reservations());

    // One of the dock's own windows that the window manager keeps room for (herbstluftwm does
    // for a dock window without a strut) is no panel beside which the dock should stand.
    QWindow own;
    own.setFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    own.setGeometry(300, h - 170, 400, 170);
    platform::XcbPanelWindows::shared().prepareDockPanel(own);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.isExposed(); }));
    m_x.setCardinals(m_x.rootWindow(), "_NET_WORKAREA", {0, 0, std::uint32_t(w), std::uint32_t(h - 170)});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(100, h - 30, 300, 30)}}))
        << describe(area.reservations());
    m_x.setCardinals(m_x.rootWindow(), "_NET_WORKAREA", {0, 0, std::uint32_t(w), std::uint32_t(h - 200)});
    EXPECT_TRUE(awaitBands(
        area, {{Qt::BottomEdge, QRect(100, h - 30, 300, 30)}, {Qt::BottomEdge, QRect(0, h - 200, w, 200)}}))
        << describe(area.reservations());
}

// fluxbox's toolbar and jwm's tray keep their room without a strut, and hold the dock's tray
// icon: a window of the dock's that reaches exactly as far from the edge as the room kept, but
// is no room the window manager keeps for the dock.
TEST_F(WorkAreaIntegrationTest, ABarHoldingTheDocksTrayIconKeepsItsRoom)
{
    platform::XcbWorkArea area;
    const int w = m_size.width();
    const int h = m_size.height();
    const std::uint32_t bar = m_x.create({"bar", "Bar", 0, "_NET_WM_WINDOW_TYPE_DOCK", {}, 0, {}});
    m_windows << bar;
    m_x.resize(bar, w, 24);
    ASSERT_TRUE(test::xdotool(
        {QStringLiteral("windowmove"), QString::number(bar), QStringLiteral("0"), QString::number(h - 24)}));
    ASSERT_TRUE(waitUntil([&] { return m_x.rootGeometry(m_x.topWindowOf(bar)) == QRect(0, h - 24, w, 24); }))
        << m_x.rootGeometry(m_x.topWindowOf(bar)).value_or(QRect()).y();
    // The tray icon, embedded in the bar as a tray embeds it.
    const std::unique_ptr<QWindow> tray(QWindow::fromWinId(bar));
    QWindow icon(tray.get());
    icon.setGeometry(w - 46, 1, 22, 22);
    icon.show();
    ASSERT_TRUE(waitUntil([&] { return icon.isExposed(); }));
    ASSERT_EQ(m_x.topWindowOf(static_cast<std::uint32_t>(icon.winId())), m_x.topWindowOf(bar));

    m_x.setCardinals(m_x.rootWindow(), "_NET_WORKAREA", {0, 0, std::uint32_t(w), std::uint32_t(h - 24)});
    EXPECT_TRUE(awaitBands(area, {{Qt::BottomEdge, QRect(0, h - 24, w, 24)}}))
        << describe(area.reservations());
}

TEST_F(WorkAreaIntegrationTest, AWindowManagerStartingIsReported)
{
    platform::XcbWorkArea area;
    EXPECT_EQ(area.windowManagerName(), QStringLiteral("Openbox"));
    // A new window manager names a new check window, as openbox does when it replaces itself.
    int arrivals = 0;
    QObject::connect(&area, &platform::XcbWorkArea::windowManagerChanged, [&] { ++arrivals; });
    // Lives as long as the X server: the openbox it replaces leaves.
    static test::ChildProcess replacement;
    ASSERT_TRUE(replacement.start("openbox", {QStringLiteral("--replace"), QStringLiteral("--sm-disable")}));
    EXPECT_TRUE(waitUntil([&] { return arrivals > 0; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return area.windowManagerName() == QStringLiteral("Openbox"); }, 10000));
    ASSERT_TRUE(m_x.waitForWindowManager());
}
