#pragma once

// The dock's view over a test's store, its tiles drawn by the real tile view and sized as the
// dock window would be, for the unit tests of the controllers that sit on it. The test creates
// its controllers over `view` and `tiles`, then shows the view.

#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "system/LaunchAnimator.h"

#include <QCoreApplication>
#include <QTest>
#include <QtMath>

#include <memory>

namespace orvik::test {

// Waits until the app catalog has read the launchers of the app tiles among `entries`, and lets
// the view draw the names they give: a test that counts paints starts after that one.
inline bool awaitAppNames(const QList<DockEntry>& entries)
{
    platform::AppCatalog& catalog = platform::AppCatalog::shared();
    const bool read = QTest::qWaitFor(
        [&] {
            for (const DockEntry& entry : entries) {
                if (const auto* app = entry.content.asApp(); app && catalog.isReading(app->path)) {
                    (void)catalog.entryForPath(app->path);
                    return false;
                }
            }
            return true;
        },
        20000);
    QCoreApplication::processEvents();
    return read;
}

struct OffscreenDock {
    OffscreenDock(DockStore& store, platform::Clock& clock, DockPointer& pointer, AnimationDriver& driver,
                  bool preview, DockEntryView::WidgetPainterFactory widgets = {})
        : launching(clock, [] { return true; })
        , view(std::make_unique<DockView>(store, nullptr, preview, pointer, driver))
    {
        DockEntryView::Sources sources;
        sources.icons = &icons;
        auto painter = std::make_unique<DockEntryView>(sources, driver);
        tiles = painter.get();
        if (widgets)
            tiles->setWidgetPainterFactory(std::move(widgets));
        view->setTilePainter(std::move(painter));
        const QSizeF size = DockGeometry::windowSize(store.entries({}), store.settings(), false);
        view->resize(qCeil(size.width()), qCeil(size.height()));
    }

    IconCache icons{IconCache::Sources{}};
    LaunchAnimator launching;
    std::unique_ptr<DockView> view;
    DockEntryView* tiles = nullptr;
};

} // namespace orvik::test
