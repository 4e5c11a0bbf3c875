// The dock under the window manager this run was started with: openbox, or the one named by
// $ORVIK_TEST_WINDOW_MANAGER (CTest runs this program again under xfwm4 with and without its
// compositor, jwm, awesome, fluxbox, icewm with its taskbar, metacity, marco, openbox with tint2
// and with xcompmgr's shadows, i3 and herbstluftwm). Over a wallpaper set by feh, as a user sets
// one: where the dock stands from the moment it draws (beside the panels other programs keep
// along the bottom edge, or where a tiling window manager puts its bars), what shows beside its
// plate, that it goes back when the window manager moves it and stays whole when a panel is
// clicked or a dock window comes over it, and drags driven by xdotool as a hand would (a press on
// a tile, seven moves 70 ms apart, a release) that reorder and remove tiles, with the lifted icon
// following the pointer on the screen and no black where nothing is drawn; with the dock's tray
// icon in the tray of a bar along the bottom, the dock stands above that bar and the icon reads
// on it. Screenshots named after the window manager are written next to the test.
#include "animation/AnimationDriver.h"
#include "app/MenuBarExtra.h"
#include "dock/drag/DockDragController.h"
#include "dock/drag/DragOverlay.h"
#include "dock/drag/DraggedItemView.h"
#include "dock/drag/PoofView.h"
#include "dock/panel/DockDragGeometry.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/WindowShaper.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/linux/x11/XcbCompositing.h"
#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/linux/x11/XcbTrayColors.h"
#include "system/LaunchAnimator.h"

#include "ChildProcess.h"
#include "Contrast.h"
#include "FakeAppearance.h"
#include "FakeSounds.h"
#include "PointerDrive.h"
#include "QtGTestPrinters.h"
#include "XTestClient.h"
#include "dock/drag/RealDragServices.h"
#include "dock/view/RealDockFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

using test::screenshot;
using test::wallpaperAt;

// The window manager's command line as a name for files, as CTest names the run:
// "xfwm4-compositor-off", "openbox-xcompmgr-c"; a file named with its option is left out.
QString managerName()
{
    const QStringList command = test::XvfbServer::windowManager();
    QStringList words;
    for (qsizetype i = 0; i < command.size(); ++i) {
        if (i + 1 < command.size() && command[i].startsWith(u'-') && command[i + 1].contains(u'/'))
            ++i;
        else if (command[i] != QLatin1String("--sm-disable"))
            words << command[i];
    }
    QString name = words.join(u'-');
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name.remove(QRegularExpression(QStringLiteral("-+$")));
}

using DockRule = platform::PanelWindows::DockRule;

DockRule dockRule()
{
    return platform::XcbPanelWindows::shared().dockRule();
}

std::string text(const std::optional<QRect>& rect)
{
    if (!rect)
        return "none";
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height())
        .toStdString();
}

void save(const QImage& image, const char* what)
{
    image.save(QCoreApplication::applicationDirPath() +
               QStringLiteral("/dock-under-%1-%2.png").arg(managerName(), QLatin1String(what)));
}

// Pixels of `image` (taken at `origin` on the screen) inside `region` that are black or nearly:
// neither the wallpaper, a shadow over it, nor the dock's glass is ever that dark.
int blackPixels(const QImage& image, const QPoint& origin, const QRegion& region, std::string* first)
{
    int count = 0;
    for (const QRect& rect : region.translated(-origin).intersected(image.rect())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) > 24)
                    continue;
                if (++count == 1 && first)
                    *first = QStringLiteral("(%1,%2)").arg(x + origin.x()).arg(y + origin.y()).toStdString();
            }
        }
    }
    return count;
}

// Pixels of `image` (taken at `origin`) inside `rect` for which `counts(colour, screenPoint)` holds.
int pixelsWhere(const QImage& image, const QPoint& origin, const QRect& rect,
                const std::function<bool(const QColor&, const QPoint&)>& counts)
{
    int count = 0;
    const QRect within = rect.translated(-origin).intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x)
            count += counts(image.pixelColor(x, y), QPoint(x, y) + origin);
    }
    return count;
}

// The colour most of the outermost pixels of `cell` have (by lightness, the middle one).
QColor rimColor(const QImage& cell)
{
    QList<QColor> rim;
    for (int x = 0; x < cell.width(); ++x)
        rim << cell.pixelColor(x, 0) << cell.pixelColor(x, cell.height() - 1);
    for (int y = 1; y + 1 < cell.height(); ++y)
        rim << cell.pixelColor(0, y) << cell.pixelColor(cell.width() - 1, y);
    if (rim.isEmpty())
        return {};
    std::sort(rim.begin(), rim.end(),
              [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    return rim[rim.size() / 2];
}

// Pixels of `image` (taken at `origin`) inside `rect` as dark as the dock's plate or darker.
int darkPixels(const QImage& image, const QPoint& origin, const QRect& rect)
{
    return pixelsWhere(image, origin, rect, [](const QColor& c, const QPoint&) {
        return std::max({c.red(), c.green(), c.blue()}) <= 40;
    });
}

// Pixels of `image` (taken at `origin`) inside `rect` that are not the wallpaper.
int drawnPixels(const QImage& image, const QPoint& origin, const QRect& rect)
{
    return pixelsWhere(image, origin, rect, [](const QColor& c, const QPoint& at) {
        const QColor w = wallpaperAt(at.x(), at.y());
        return std::abs(c.red() - w.red()) + std::abs(c.green() - w.green()) + std::abs(c.blue() - w.blue()) >
               24;
    });
}

class DockUnderWindowManagerTest : public test::RealDockFixture {
public:
    static void SetUpTestSuite() { s_wallpaperSet = test::setWallpaper(); }

protected:
    void SetUp() override
    {
        RealDockFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_wallpaperSet) << "feh did not set the wallpaper";
        QList<DockItem> items;
        for (const char* name : {"one", "two", "three", "four"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
        DockSettings settings = store().settings();
        settings.magnification = false; // the tiles hold still under the pointer
        store().setSettings(settings);
        m_ids.clear();
        for (const DockItem& item : store().items())
            m_ids << item.id;
        // A compositor announces itself a moment after its window manager does, and a panel
        // shows a moment after it starts.
        const QString name = managerName();
        if (name.contains(QStringLiteral("compositor-on")) || name.contains(QStringLiteral("xcompmgr"))) {
            ASSERT_TRUE(waitUntil([] { return platform::XcbCompositing::shared().isActive(); }, 5000));
        }
        for (const char* withPanel : {"icewm", "tint2", "fluxbox", "jwm"}) {
            if (name.contains(QLatin1String(withPanel))) {
                ASSERT_TRUE(waitUntil([&] { return bottomPanel().has_value(); }, 5000));
            }
        }
    }

    void TearDown() override
    {
        if (m_dock)
            test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        m_dock.reset();
        m_overlay.reset();
        RealDockFixture::TearDown();
    }

    // The dock with its tiles, a drag controller and an overlay of its own, not shown yet.
    void makeDraggableDock()
    {
        makeDock();
        DockEntryView& tiles = paintTiles();
        m_overlay = std::make_unique<DragOverlay>(m_animations, platform::Clock::system());
        test::connectDrags(*m_dock, tiles, store(), m_launching, m_sounds, m_animations, m_icons, *m_overlay);
    }

    void showDock()
    {
        makeDraggableDock();
        test::movePointer(QPoint(640, 200));
        m_dock->showPanel();
        // Where the X server has it, for as long as a window manager may still lay it out: where
        // the dock asked, or where a window manager that keeps its bars in place put it.
        const std::optional<QRect> frame = m_dock->frame(false);
        const auto expected = [&] {
            return dockRule() == DockRule::bar ? std::optional<QRect>(m_dock->panel().geometry()) : frame;
        };
        if (dockRule() == DockRule::bar) {
            ASSERT_TRUE(waitUntil([&] { return m_dock->panel().isPlacedByWindowManager(); }, 5000));
        } else {
            ASSERT_TRUE(awaitPlacedPanel());
        }
        ASSERT_TRUE(
            waitUntil([&] { return !m_dock->panel().isHoldingContent() && !m_dock->view().isAnimating(); }));
        ASSERT_TRUE(waitUntil([&] { return m_x.rootGeometry(panelId()) == expected(); }, 3000));
        waitUntil([] { return false; }, 300);
        ASSERT_EQ(text(m_x.rootGeometry(panelId())), text(expected()));
    }

    // A panel of another program along the bottom of the screen (a taskbar), or none.
    std::optional<QRect> bottomPanel()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const std::uint32_t own = m_dock ? m_x.topWindowOf(panelId()) : 0;
        std::optional<QRect> panel;
        for (const auto& [window, rect] : m_x.viewableTopWindows()) {
            if (window != own && rect.bottom() == screen.bottom() &&
                rect.width() >= screen.width() * 9 / 10 && rect.height() < 100)
                panel = panel ? panel->united(rect) : rect;
        }
        return panel;
    }

    // The plate on the screen.
    QRect plateOnScreen() const
    {
        return view().presentedPlate().translated(view().mapToGlobal(QPointF(0, 0))).toAlignedRect();
    }

    std::uint32_t panelId() const { return static_cast<std::uint32_t>(m_dock->panel().winId()); }
    DockView& view() const { return m_dock->view(); }

    // The order of the items in the store, by their place at the start.
    QList<int> order()
    {
        QList<int> places;
        for (const DockItem& item : store().items())
            places << static_cast<int>(m_ids.indexOf(item.id));
        return places;
    }

    // A screen point on the tiles' centre line at which a drag of `dragged` gets drop index
    // `index`.
    QPoint pointForIndex(const DockEntry& dragged, int index)
    {
        const QList<DockEntry> entries = view().entries();
        const QSizeF size = view().logicalSize();
        double first = -1;
        double last = -1;
        for (double x = 0; x < size.width(); x += 1) {
            if (DockDragGeometry::dropIndex(entries, dragged, store().settings(), false, x, size.width()) ==
                index) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "no pointer gives index " << index;
        const double y = view().presentedFrame(dragged.id)->center().y();
        return view().mapToGlobal(QPointF((first + last) / 2, y)).toPoint();
    }

    // Presses on `from`, then moves the pointer to `to` in seven steps 70 ms apart, each move a
    // program of its own, while the dock takes its events; the button stays down.
    static bool pressAndMove(const QPoint& from, const QPoint& to)
    {
        constexpr int steps = 7;
        if (!test::movePointer(from))
            return false;
        waitUntil([] { return false; }, 150);
        if (!test::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int i = 1; i <= steps; ++i) {
            QElapsedTimer step;
            step.start();
            if (!test::movePointer(from + (to - from) * i / steps))
                return false;
            waitUntil([] { return false; }, std::max<int>(0, 70 - static_cast<int>(step.elapsed())));
        }
        return true;
    }

    static bool release() { return test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); }

    // The overlay window where the X server has it: the lifted icon goes where it goes.
    std::optional<QRect> overlayOnScreen()
    {
        if (!m_overlay->panel())
            return std::nullopt;
        return m_x.rootGeometry(static_cast<std::uint32_t>(m_overlay->panel()->winId()));
    }

    static bool s_wallpaperSet;
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    test::FakeSounds m_sounds;
    std::unique_ptr<DragOverlay> m_overlay;
    QList<QUuid> m_ids;
};

bool DockUnderWindowManagerTest::s_wallpaperSet = false;

} // namespace

TEST_F(DockUnderWindowManagerTest, StandsAtTheBottomCentreBesidePanelsFromItsFirstPictureAndGoesBackWhenMoved)
{
    makeDraggableDock();
    test::movePointer(QPoint(640, 200));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Above a taskbar, wherever one lies along the bottom of the screen.
    const std::optional<QRect> taskbar = bottomPanel();
    const int bottom = taskbar ? taskbar->top() - 1 : screen.bottom();
    ASSERT_TRUE(waitUntil([&] { return m_dock->frame(false)->bottom() == bottom; }, 3000))
        << text(m_dock->frame(false)) << " over " << text(taskbar);
    const QRect frame = *m_dock->frame(false);
    ASSERT_EQ(frame.center().x(), screen.center().x());
    const bool bar = dockRule() == DockRule::bar;

    m_dock->showPanel();
    // Where the window is, by the X server's account, from the moment the dock draws in it.
    std::optional<QRect> shownAt;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!m_dock->panel().isVisible() || m_dock->panel().isHoldingContent() ||
                !m_x.isViewable(panelId()))
                return false;
            shownAt = m_x.rootGeometry(panelId());
            return true;
        },
        5000));
    if (bar) {
        // One of i3's bars: as wide as the screen, as deep as the dock at rest, and the dock's
        // own idea of its window once it stands there.
        EXPECT_EQ(text(shownAt),
                  text(QRect(screen.left(), bottom + 1 - frame.height(), screen.width(), frame.height())));
        EXPECT_EQ(m_dock->panel().geometry(), shownAt);
    } else {
        EXPECT_EQ(text(shownAt), text(frame));
    }
    // No frame of the window manager's around the panel: awesome draws a border around every
    // window unless the window asks for none.
    for (const std::uint32_t extent : m_x.cardinals(panelId(), "_NET_FRAME_EXTENTS"))
        EXPECT_EQ(extent, 0u);
    ASSERT_TRUE(waitUntil([&] { return !view().isAnimating(); }));
    // The plate in the middle of the screen's bottom edge, its offset above the taskbar.
    const QRect plate = plateOnScreen();
    EXPECT_LE(std::abs(plate.center().x() - screen.center().x()), 1) << text(plate);
    EXPECT_LE(std::abs(plate.bottom() + store().settings().bottomOffset - bottom), 1) << text(plate);
    if (taskbar) {
        EXPECT_FALSE(m_x.rootGeometry(panelId())->intersects(*taskbar));
    }
    // On the screen (a compositor shows it a moment after it is drawn).
    QImage start;
    EXPECT_TRUE(waitUntil([&] {
        start = screenshot(screen);
        return drawnPixels(start, QPoint(), plate) > plate.width() * plate.height() / 2;
    }));
    save(start, "start");

    // Moved away, as a window manager may when it lays out its windows again; one that keeps
    // its bars in place keeps the dock there.
    const QRect placed = *m_x.rootGeometry(panelId());
    ASSERT_TRUE(test::xdotool({QStringLiteral("windowmove"), QString::number(panelId()),
                               QStringLiteral("100"), QStringLiteral("100")}));
    EXPECT_TRUE(waitUntil([&] { return m_x.rootGeometry(panelId()) == placed; }, 3000))
        << text(m_x.rootGeometry(panelId()));
}

TEST_F(DockUnderWindowManagerTest, BesideThePlateShowsWhatLiesBeneath)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = *m_x.rootGeometry(panelId());
    const QRect plate = plateOnScreen();
    ASSERT_TRUE(window.contains(plate));
    QImage shot;
    // A compositor shows the dock a moment after it is drawn.
    waitUntil([] { return false; }, 300);
    shot = screenshot(window);
    save(shot, "beside-plate");
    std::string where;
    if (dockRule() == DockRule::bar && !platform::XcbCompositing::shared().isActive()) {
        // i3's own frame around its bar, black, and never the wallpaper laid around the plate as
        // if nothing but the wallpaper lay beneath it.
        const QRegion beside = QRegion(window).subtracted(plate.adjusted(-1, -1, 1, 1));
        int area = 0;
        for (const QRect& part : beside)
            area += part.width() * part.height();
        EXPECT_EQ(blackPixels(shot, window.topLeft(), beside, &where), area);
        return;
    }
    // The wallpaper, with no window's shadow over it (xcompmgr shadowed the whole window), but
    // for the plate's own soft shadow close around it.
    const int shadow = 28;
    int shown = 0;
    for (const QRect& part : QRegion(window).subtracted(plate.adjusted(-shadow, -shadow, shadow, shadow)))
        shown += drawnPixels(shot, window.topLeft(), part);
    EXPECT_EQ(shown, 0);
}

TEST_F(DockUnderWindowManagerTest, ATilingWindowManagerLaysWindowsOutBesideThePlate)
{
    if (dockRule() == DockRule::free)
        GTEST_SKIP() << "a stacking window manager keeps no room for the dock";
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect plate = plateOnScreen();
    // A window it tiles, up to the plate and no further: not over it, and not stopping short of
    // it by the dock's magnification headroom (herbstluftwm kept the dock's whole window).
    const std::uint32_t window = m_x.create({"tiled", "Tiled", 0, {}, {}, 0, {}});
    const auto cleanup = qScopeGuard([&] { m_x.destroy(window); });
    const std::uint32_t frame = m_x.topWindowOf(window);
    std::optional<QRect> tiled;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& [top, rect] : m_x.viewableTopWindows()) {
                if (top == frame || top == m_x.topWindowOf(window))
                    tiled = rect;
            }
            return tiled && tiled->height() > 200;
        },
        3000));
    ASSERT_TRUE(tiled);
    EXPECT_LT(tiled->bottom(), plate.top()) << text(tiled) << " beside " << text(plate);
    EXPECT_GT(tiled->bottom(), plate.top() - 24) << text(tiled) << " beside " << text(plate);
}

TEST_F(DockUnderWindowManagerTest, StaysWholeWhenAPanelIsClickedOrADockWindowComesOverIt)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect plate = plateOnScreen();
    const auto plateShown = [&] {
        const QImage shot = screenshot(plate);
        return drawnPixels(shot, plate.topLeft(), plate) > plate.width() * plate.height() * 9 / 10;
    };
    ASSERT_TRUE(waitUntil(plateShown));
    // A click on a taskbar raises it within the window manager's layer of docks and panels.
    if (const std::optional<QRect> taskbar = bottomPanel()) {
        ASSERT_TRUE(test::movePointer(QPoint(taskbar->center().x(), taskbar->top() + 3)));
        ASSERT_TRUE(test::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        waitUntil([] { return false; }, 500);
        EXPECT_TRUE(plateShown());
        EXPECT_FALSE(m_x.rootGeometry(panelId())->intersects(*taskbar));
        test::movePointer(QPoint(640, 200));
    }
    // A window manager that makes every dock window one of its bars puts another one beside it.
    if (dockRule() == DockRule::bar)
        return;
    // A dock window of another program over the plate, mapped after it and so above it.
    const std::uint32_t other =
        m_x.create({"other-dock", "OtherDock", 0, "_NET_WM_WINDOW_TYPE_DOCK", {}, 0, {}});
    const auto cleanup = qScopeGuard([&] { m_x.destroy(other); });
    m_x.fill(other, 0x10c020);
    ASSERT_TRUE(
        test::xdotool({QStringLiteral("windowmove"), QString::number(other),
                       QString::number(plate.center().x() - 100), QString::number(plate.center().y() - 75)}));
    EXPECT_TRUE(waitUntil(plateShown, 3000));
    save(screenshot(plate.adjusted(-120, -100, 120, 0)), "dock-window-over");
}

// jwm's tray and fluxbox's toolbar keep their room through the window manager's work area
// alone, and the dock's tray icon lies in them; icewm's taskbar and tint2 hold it too. The dock
// stands on the work area, above the bar, a click on the bar's middle reaches the bar, and the
// icon reads against what the tray draws around it.
TEST_F(DockUnderWindowManagerTest, StandsAboveTheBarThatHoldsItsTrayIconAndTheIconReadsThere)
{
    const std::optional<QRect> bar = bottomPanel();
    if (!bar || !waitUntil([&] { return m_x.hasSelectionOwner("_NET_SYSTEM_TRAY_S0"); }, 3000))
        GTEST_SKIP() << "no tray in a bar along the bottom";
    // Nothing tells what the tray draws but the tray itself.
    test::FakeAppearance appearance;
    appearance.dark = std::nullopt;
    MenuBarExtra tray(
        store(), [] {}, [] {}, platform::XcbTrayColors::shared(), appearance);
    QRect cell;
    ASSERT_TRUE(waitUntil(
        [&] {
            cell = tray.trayIcon().geometry();
            return !cell.isEmpty() && bar->contains(cell);
        },
        5000))
        << text(cell) << " in " << text(bar);

    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = *m_x.rootGeometry(panelId());
    const QList<std::uint32_t> area = m_x.cardinals(m_x.rootWindow(), "_NET_WORKAREA");
    ASSERT_GE(area.size(), 4);
    const int areaBottom = static_cast<int>(area[1] + area[3]) - 1;
    EXPECT_LE(window.bottom(), areaBottom) << text(window) << " beside the work area's bottom " << areaBottom;
    EXPECT_FALSE(window.intersects(*bar)) << text(window) << " over " << text(bar);
    const QRect plate = plateOnScreen();
    EXPECT_LE(std::abs(plate.bottom() + store().settings().bottomOffset - (bar->top() - 1)), 1)
        << text(plate);

    // What a click on the bar's middle reaches: one of the bar's windows, not the dock's.
    ASSERT_TRUE(test::movePointer(bar->center()));
    std::uint32_t under = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            under = m_x.topWindowUnderPointer();
            const std::optional<QRect> rect = under ? m_x.rootGeometry(under) : std::nullopt;
            return rect && bar->contains(*rect);
        },
        2000))
        << "under the pointer: " << under << " at " << text(m_x.rootGeometry(under));
    EXPECT_NE(under, m_x.topWindowOf(panelId()));
    test::movePointer(QPoint(640, 200));

    // The icon against the tray's background, which the rim of its cell shows: the icon keeps
    // clear of it.
    cell = tray.trayIcon().geometry();
    QImage shot;
    QColor background;
    const auto contrast = [&] {
        shot = screenshot(cell);
        background = rimColor(shot);
        return test::symbolContrast(shot, background);
    };
    EXPECT_TRUE(waitUntil([&] { return contrast() >= 3; }, 3000))
        << "contrast " << contrast() << " on " << background.name().toStdString();
    RecordProperty("trayBackground", background.name().toStdString());
    RecordProperty("trayIconContrast", QString::number(contrast(), 'f', 1).toStdString());
    save(screenshot(cell.adjusted(-40, -6, 40, 6)), "tray-icon");

    // A tray that names the colour of its icons has the icon drawn in it.
    const std::uint32_t manager = m_x.selectionOwner("_NET_SYSTEM_TRAY_S0");
    const QColor named = background.lightness() < 128 ? QColor(0xf6, 0xd3, 0x2d) : QColor(0x1a, 0x5f, 0xb4);
    const auto wide = [](int component) { return std::uint32_t(component) * 0x101; };
    m_x.setCardinals(manager, "_NET_SYSTEM_TRAY_COLORS",
                     {wide(named.red()), wide(named.green()), wide(named.blue()), 0xffff, 0, 0, 0xffff,
                      0xffff, 0, 0, 0xffff, 0});
    const auto restore = qScopeGuard([&] { m_x.setCardinals(manager, "_NET_SYSTEM_TRAY_COLORS", {}); });
    const auto inNamedColour = [&] {
        shot = screenshot(cell);
        int pixels = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                pixels += std::abs(c.red() - named.red()) + std::abs(c.green() - named.green()) +
                              std::abs(c.blue() - named.blue()) <=
                          24;
            }
        }
        return pixels >= 20;
    };
    EXPECT_TRUE(waitUntil(inNamedColour, 3000));
    EXPECT_GE(test::symbolContrast(shot, background), 3);
    save(screenshot(cell.adjusted(-40, -6, 40, 6)), "tray-icon-named-colour");
}

TEST_F(DockUnderWindowManagerTest, PinnedTileDraggedAlongTheDockIsStoredThere)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const DockEntry one = view().shownEntries().first();
    const QPoint from = view().mapToGlobal(view().presentedFrame(one.id)->center()).toPoint();
    const QPoint to = pointForIndex(one, 2);

    ASSERT_TRUE(pressAndMove(from, to));
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->targetIndex == 2; }))
        << (view().drag() ? view().drag()->targetIndex : -1);
    ASSERT_TRUE(m_overlay->isShown());
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<QRect> overlay = overlayOnScreen();
        return overlay && overlay->contains(QCursor::pos()) &&
               (overlay->center() - QCursor::pos()).manhattanLength() <= 4;
    }));
    save(screenshot(QGuiApplication::primaryScreen()->geometry()), "reorder");

    ASSERT_TRUE(release());
    ASSERT_TRUE(waitUntil([&] { return !view().drag(); }));
    EXPECT_EQ(order(), (QList<int>{1, 2, 0, 3, 4}));
    EXPECT_TRUE(waitUntil([&] { return !m_overlay->isShown(); }));
}

TEST_F(DockUnderWindowManagerTest, TileDraggedUpIsLiftedUnderThePointerAndRemoved)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect dockWindow = *m_x.rootGeometry(panelId());
    const DockEntry two = view().shownEntries()[1];
    const QPoint from = view().mapToGlobal(view().presentedFrame(two.id)->center()).toPoint();
    // Seven moves of 80 pt up, far off the dock.
    const QPoint to = from - QPoint(0, 7 * 80);

    ASSERT_TRUE(pressAndMove(from, to));
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->isOutside; }));
    ASSERT_TRUE(m_overlay->isShown());
    // The lifted icon is where the pointer is, on the screen, not where the drag began.
    std::optional<QRect> overlay;
    EXPECT_TRUE(waitUntil([&] {
        overlay = overlayOnScreen();
        return overlay && (overlay->center() - to).manhattanLength() <= 4;
    })) << text(overlay);
    ASSERT_TRUE(overlay);
    const QRect around = overlay->united(dockWindow).adjusted(-20, -20, 20, 20);
    const double iconSize = store().settings().iconSize;
    const auto box = [&](double side) {
        const int edge = static_cast<int>(side);
        return QRect(overlay->center() - QPoint(edge / 2, edge / 2), QSize(edge, edge));
    };
    const auto iconShown = [&](const QImage& shot) {
        return drawnPixels(shot, around.topLeft(), box(iconSize * 0.6)) > iconSize * iconSize * 0.36 / 4;
    };
    // Straight after the moves: on the screen under the pointer as soon as it is drawn (a
    // compositor shows a move a frame or two later), not left behind in the dock.
    QImage moving;
    EXPECT_TRUE(waitUntil(
        [&] {
            moving = screenshot(around);
            return iconShown(moving);
        },
        1000));
    save(moving, "lifted-moving");
    // And once the icon has settled into its outside look.
    ASSERT_TRUE(waitUntil([&] {
        auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
        return lifted && lifted->outsideProgress() > 0.99;
    }));
    waitUntil([] { return false; }, 400);
    const QImage still = screenshot(around);
    save(still, "lifted");
    EXPECT_TRUE(iconShown(still));

    const QRectF plate = view().presentedPlate().translated(view().mapToGlobal(QPointF(0, 0)));
    // Where nothing but the wallpaper, a shadow over it or the remove label may show; beside
    // the plate of one of i3's bars, i3's own frame shows.
    const bool besideIsFrame = dockRule() == DockRule::bar && !platform::XcbCompositing::shared().isActive();
    const QRegion undrawn =
        QRegion(*overlay).subtracted(box(iconSize * 1.6)) +
        (besideIsFrame ? QRegion() : QRegion(dockWindow).subtracted(plate.toAlignedRect()));
    for (const QImage* shot : {static_cast<const QImage*>(&moving), &still}) {
        SCOPED_TRACE(shot == &moving ? "moving" : "still");
        std::string where;
        EXPECT_EQ(blackPixels(*shot, around.topLeft(), undrawn, &where), 0) << where;
    }
    // Around the icon, its label and its own soft shadow, nothing but the wallpaper: no square
    // shadow a compositor casts around the overlay window (xcompmgr -c did, the first time it
    // showed it).
    const QRect icon(overlay->center() - QPoint(60, 60), QSize(120, 140));
    const QRect ring = overlay->adjusted(-30, -30, 30, 30);
    if (!ring.intersects(dockWindow)) {
        const QImage shot = screenshot(ring);
        save(shot, "lifted-around");
        int shadowed = 0;
        for (const QRect& part : QRegion(ring).subtracted(icon))
            shadowed += drawnPixels(shot, ring.topLeft(), part);
        EXPECT_EQ(shadowed, 0);
    }

    ASSERT_TRUE(release());
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<PoofView*>(m_overlay->content()) != nullptr; }));
    EXPECT_EQ(order(), (QList<int>{0, 2, 3, 4}));
    EXPECT_EQ(m_sounds.played(), QStringList{QString::fromLatin1(DockDragController::removalSound)});
    EXPECT_TRUE(waitUntil([&] { return !m_overlay->isShown(); }, 3000));
    EXPECT_FALSE(view().drag());
}

TEST_F(DockUnderWindowManagerTest, WithoutAPublishedWallpaperADraggedTileShowsOnlyWhatItDraws)
{
    // A plain root colour, as xsetroot or a window manager leaves it: nothing to lay the dock's
    // edges on, so whatever the windows do not draw must be cut away at once, moving or not.
    ASSERT_EQ(test::runProgram(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                                         QStringLiteral("_XROOTPMAP_ID")}),
              0);
    test::runProgram(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                               QStringLiteral("ESETROOT_PMAP_ID")});
    test::runProgram(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#5a7a9a")});
    const auto restore = qScopeGuard([] { test::setWallpaper(); });
    ASSERT_NO_FATAL_FAILURE(showDock());
    if (!m_dock->panel().shaper().isCutting())
        GTEST_SKIP() << "a compositor shows what the windows do not draw";

    const DockEntry two = view().shownEntries()[1];
    const QPoint from = view().mapToGlobal(view().presentedFrame(two.id)->center()).toPoint();
    int looks = 0;
    const auto drawsWhatItShows = [&](const QString& label) {
        for (DockPanel* panel : {&m_dock->panel(), m_overlay->panel()}) {
            if (!panel || !panel->isVisible())
                continue;
            ++looks;
            EXPECT_EQ(panel->shaper().visibleRegion(), panel->shaper().outline())
                << label.toStdString() << " " << panel->windowTitle().toStdString();
        }
    };
    // Checked after every move, while the lifted icon and the plate change with the drag.
    ASSERT_TRUE(test::movePointer(from));
    waitUntil([] { return false; }, 150);
    ASSERT_TRUE(test::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(test::movePointer(from - QPoint(0, 80 * i)));
        waitUntil([] { return false; }, 70);
        drawsWhatItShows(QStringLiteral("move %1").arg(i));
    }
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->isOutside; }));
    save(screenshot(QGuiApplication::primaryScreen()->geometry()), "bare-lifted");
    EXPECT_GT(looks, 7);
    ASSERT_TRUE(release());
    EXPECT_TRUE(waitUntil([&] { return order() == QList<int>{0, 2, 3, 4}; }));
}

// A window manager that starts after the dock, as `orvik & exec openbox` starts one: once the dock
// is on the screen, and once while the dock maps its window, which openbox drops when it comes as
// openbox starts. Only under no window manager of the harness's own.
TEST_F(DockUnderWindowManagerTest, AWindowManagerStartedAfterTheDockGetsItOnScreenInItsPlace)
{
    if (!test::XvfbServer::windowManager().isEmpty())
        GTEST_SKIP() << "a window manager runs from the start";
    makeDraggableDock();
    const QRect frame = *m_dock->frame(false);
    const auto onScreenInPlace = [&] {
        return m_x.isViewable(panelId()) && m_x.rootGeometry(panelId()) == frame &&
               !m_x.cardinals(panelId(), "_NET_FRAME_EXTENTS").isEmpty();
    };
    const auto startOpenbox = [&](test::ChildProcess& openbox) {
        if (!openbox.start("openbox", {QStringLiteral("--sm-disable")}))
            return false;
        // Back as soon as openbox owns the window manager's selection, before it handles maps.
        for (int i = 0; i < 5000 && !m_x.hasSelectionOwner("WM_S0"); ++i)
            QThread::msleep(1);
        return m_x.hasSelectionOwner("WM_S0");
    };

    m_dock->showPanel();
    ASSERT_TRUE(waitUntil([&] { return m_x.isViewable(panelId()) && m_x.rootGeometry(panelId()) == frame; }));
    {
        SCOPED_TRACE("started with the dock on the screen");
        test::ChildProcess openbox;
        ASSERT_TRUE(startOpenbox(openbox));
        EXPECT_TRUE(waitUntil(onScreenInPlace, 5000)) << text(m_x.rootGeometry(panelId()));
        m_dock->panel().hide();
        ASSERT_TRUE(waitUntil([&] { return !m_x.isViewable(panelId()); }));
    }
    ASSERT_TRUE(waitUntil([&] { return !m_x.hasSelectionOwner("WM_S0"); }));

    SCOPED_TRACE("started as the dock maps its window");
    test::ChildProcess openbox;
    ASSERT_TRUE(startOpenbox(openbox));
    m_dock->panel().show();
    EXPECT_TRUE(waitUntil(onScreenInPlace, 5000)) << text(m_x.rootGeometry(panelId()));
    const QRect plate = plateOnScreen();
    EXPECT_TRUE(waitUntil([&] {
        return drawnPixels(screenshot(plate), plate.topLeft(), plate) > plate.width() * plate.height() / 2;
    }));
}

// A frame that comes late, the pointer having gone on meanwhile: the dock takes several moves in
// one turn and the lifted icon's animations jump ahead. The overlay window then moves far in
// one go; the X server carries its picture along, with what lay beneath it where it stood (the
// dock's plate, as the drag starts over it) laid under the icon. The frame clock is made late
// while the dock's thread is held by the program that moves the pointer, as a busy machine
// holds it. Under a compositor nothing is laid beneath the overlay: it shows what lies there.
TEST_F(DockUnderWindowManagerTest, ALateFrameLeavesNothingStaleAroundTheLiftedIcon)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    if (platform::XcbCompositing::shared().isActive())
        GTEST_SKIP() << "the compositor lays what lies beneath the overlay";
    const QRect dockWindow = *m_x.rootGeometry(panelId());
    const QRect plate = plateOnScreen();
    const DockEntry two = view().shownEntries()[1];
    const QPoint from = view().mapToGlobal(view().presentedFrame(two.id)->center()).toPoint();
    const QPoint lifted = from - QPoint(0, 12);
    ASSERT_TRUE(test::movePointer(from));
    ASSERT_TRUE(waitUntil([&] { return view().hoveredId() == two.id; }));
    ASSERT_TRUE(test::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(test::movePointer(lifted));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRect> overlay = overlayOnScreen();
        return view().drag() && overlay && (overlay->center() - lifted).manhattanLength() <= 4 &&
               !view().isAnimating();
    }));
    const QRect area = dockWindow.united(*overlayOnScreen()).adjusted(-200, -300, 200, 0);

    // Four moves up and to the left, off the dock, while the thread is held.
    const QPoint to = lifted + QPoint(-60, -130);
    QStringList moves;
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = lifted + (to - lifted) * i / 4;
        moves << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
    }
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), moves);
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    m_frames.skip(400);

    // Turn by turn, and once the icon stands under the pointer: above the plate's shadow nothing
    // as dark as the plate (the label and the icon's shadow are lighter), and beside the overlay
    // nothing but the wallpaper there (beside the plate of one of i3's bars, i3's frame shows).
    const QRect besidePlate = plate.adjusted(-28, -28, 28, 28);
    const QRect abovePlate(area.left(), area.top(), area.width(), besidePlate.top() - area.top());
    const QRect headroom(dockWindow.left(), dockWindow.top(), dockWindow.width(),
                         besidePlate.top() - dockWindow.top());
    const bool besideIsFrame = dockRule() == DockRule::bar && !platform::XcbCompositing::shared().isActive();
    const auto nothingStale = [&](const char* when) {
        const QImage shot = screenshot(area);
        const std::optional<QRect> overlay = overlayOnScreen();
        if (!overlay) {
            ADD_FAILURE() << "the overlay is gone " << when;
            return false;
        }
        int plateDark = 0;
        for (const QRect& part : QRegion(*overlay).intersected(abovePlate))
            plateDark += darkPixels(shot, area.topLeft(), part);
        int stray = 0;
        if (!besideIsFrame) {
            for (const QRect& part : QRegion(headroom).subtracted(*overlay))
                stray += drawnPixels(shot, area.topLeft(), part);
        }
        EXPECT_EQ(plateDark, 0) << when;
        EXPECT_EQ(stray, 0) << when;
        if (plateDark == 0 && stray == 0)
            return true;
        save(shot, "late-frame");
        return false;
    };
    for (int turn = 0; turn < 12; ++turn) {
        QCoreApplication::processEvents();
        if (!nothingStale(QStringLiteral("turn %1").arg(turn).toLatin1().constData()))
            break;
    }
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRect> overlay = overlayOnScreen();
        return overlay && (overlay->center() - to).manhattanLength() <= 4 && !view().isAnimating();
    }));
    EXPECT_TRUE(nothingStale("at rest"));
    save(screenshot(area), "late-frame-after");
    ASSERT_TRUE(release());
}
