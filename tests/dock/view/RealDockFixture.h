#pragma once

// The real dock on a real X server with a window manager: the panel, its view and its tiles as
// the program builds them, on the real clock (a test may make its animations' frames late), with
// the pointer where the X server has it.

#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "platform/Clock.h"
#include "platform/linux/x11/XcbPanelWindows.h"

#include "ChildProcess.h"
#include "LateFrameClock.h"
#include "PointerDrive.h"
#include "StoreFixture.h"
#include "XTestClient.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::test {

// The dock window's services as the program gives them, over `store`.
inline DockWindowController::Services realDockServices(DockStore& store, DockPointer& pointer,
                                                       AnimationDriver& animations)
{
    DockWindowController::Services services;
    services.store = &store;
    services.clock = &platform::Clock::system();
    services.panelWindows = &platform::XcbPanelWindows::shared();
    services.pointer = &pointer;
    services.animations = &animations;
    services.cursorPosition = [] { return QPointF(QCursor::pos()); };
    return services;
}

// A wallpaper in which every pixel tells where it is and no channel is dark, so black shows.
inline QColor wallpaperAt(int x, int y)
{
    return QColor(96 + x % 151, 104 + y % 139, 230 - (x / 3 + y / 2) % 97);
}

// Lays that wallpaper on the root window with feh, as a user sets one; false when feh is missing
// or fails.
inline bool setWallpaper()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    static QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("wallpaper.png"));
    if (!QFile::exists(file)) {
        QImage wallpaper(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                wallpaper.setPixelColor(x, y, wallpaperAt(x, y));
        }
        if (!wallpaper.save(file))
            return false;
    }
    // Exactly the screen's size: feh lays it on the root window pixel for pixel.
    return runProgram(QStringLiteral("feh"),
                      {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), file}) == 0;
}

// What the screen shows at `area`.
inline QImage screenshot(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class RealDockFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (!XvfbServer::windowManager().isEmpty()) {
            ASSERT_TRUE(m_x.waitForWindowManager());
        }
    }

    void TearDown() override
    {
        m_dock.reset();
        StoreFixture::TearDown();
    }

    // The dock over the fixture's store, not shown yet; `running` tells it the running apps.
    DockWindowController& makeDock(RunningAppsMonitor* running = nullptr)
    {
        DockWindowController::Services services = realDockServices(store(), m_pointer, m_animations);
        services.running = running;
        m_dock = std::make_unique<DockWindowController>(services);
        return *m_dock;
    }

    // Paints the dock's tiles with the tile painter over `sources` and the fixture's icons.
    DockEntryView& paintTiles(DockEntryView::Sources sources = {})
    {
        sources.icons = &m_icons;
        auto tiles = std::make_unique<DockEntryView>(sources, m_animations);
        m_tiles = tiles.get();
        m_dock->view().setTilePainter(std::move(tiles));
        return *m_tiles;
    }

    // Waits until Qt knows where the window manager put the panel, or screen positions miss the
    // tiles.
    bool awaitPlacedPanel(int timeoutMs = 5000)
    {
        const std::optional<QRect> frame = m_dock->frame(false);
        return frame && waitUntil(
                            [&] {
                                return m_dock->panel().isVisible() && m_dock->panel().windowHandle() &&
                                       m_dock->panel().windowHandle()->isExposed() &&
                                       m_dock->panel().mapToGlobal(QPoint()) == frame->topLeft();
                            },
                            timeoutMs);
    }

    // The first tile shown that `matches`.
    DockEntry tile(const std::function<bool(const DockEntry&)>& matches) const
    {
        for (const DockEntry& entry : m_dock->view().shownEntries()) {
            if (matches(entry))
                return entry;
        }
        ADD_FAILURE() << "the dock shows no such tile";
        return {};
    }

    // The centre of the tile's frame as drawn now, on the screen; nothing for a tile not drawn.
    QPoint screenCentre(const DockEntry& entry) const
    {
        const DockView& view = m_dock->view();
        const std::optional<QRectF> frame = view.presentedFrame(entry.id);
        return frame ? view.mapToGlobal((frame->center() * view.viewScale()).toPoint()) : QPoint();
    }

    XTestClient m_x;
    DockPointer m_pointer;
    // The real clock, whose frames a test may make late.
    LateFrameClock m_frames{platform::Clock::system()};
    AnimationDriver m_animations{m_frames};
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<DockWindowController> m_dock;
    DockEntryView* m_tiles = nullptr;
};

} // namespace orvik::test
