#pragma once

// The dock's view on the test's X server over a store and a real running-apps monitor, its tiles
// drawn by the real tile view, a click on an app tile launching the app through a real launcher:
// what the integration tests of apps started from the dock click on and look at.

#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/look/RunningIndicator.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QImage>
#include <QProcess>
#include <QTest>
#include <QtMath>

#include <memory>

namespace orvik::test {

struct LaunchingDock {
    // Sized for the tiles of `roomFor`, so tiles that should not come have room to come.
    LaunchingDock(DockStore& store, RunningAppsMonitor& monitor, LaunchAnimator& animator,
                  AppLauncher& launcher, platform::AppCatalog& catalog, const QList<DockEntry>& roomFor)
        : icons([&] {
            IconCache::Sources sources;
            sources.catalog = &catalog;
            return sources;
        }())
        , view(store, &monitor, false, pointer, driver)
        , m_store(store)
    {
        view.setWindowFlag(Qt::FramelessWindowHint);
        DockEntryView::Sources sources;
        sources.icons = &icons;
        auto painter = std::make_unique<DockEntryView>(sources, driver);
        tiles = painter.get();
        view.setTilePainter(std::move(painter));
        TileActions actions;
        actions.launch = [&launcher](const QString& path) { launcher.launch(path); };
        controller = std::make_unique<DockEntryController>(view, *tiles, store, animator, actions);
        const QSizeF size = DockGeometry::windowSize(roomFor, store.settings(), false);
        view.resize(qCeil(size.width()), qCeil(size.height()));
        view.move(200, 200);
    }

    bool show()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // Where the running mark of `tile` is drawn, with a little room around it.
    QRect markFrame(const DockEntry& tile) const
    {
        const DockSettings& settings = m_store.settings();
        return RunningIndicator::frameFor(*view.presentedFrame(tile.id), settings.indicatorStyle,
                                          DockPosition::bottom, settings.padding)
            .adjusted(-2, -2, 2, 2)
            .toAlignedRect();
    }
    QImage picture(const QRect& part) { return view.grab(part).toImage(); }

    // A real click (xdotool) on the middle of `tile`; true when xdotool did it.
    bool click(const DockEntry& tile) const
    {
        const QPoint target = view.mapToGlobal(view.presentedFrame(tile.id)->center().toPoint());
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(target.x()),
                                  QString::number(target.y()), QStringLiteral("click"),
                                  QStringLiteral("1")}) == 0;
    }

    AnimationDriver driver{platform::Clock::system()};
    DockPointer pointer;
    IconCache icons;
    DockView view;
    DockEntryView* tiles = nullptr;
    std::unique_ptr<DockEntryController> controller;

private:
    DockStore& m_store;
};

} // namespace orvik::test
