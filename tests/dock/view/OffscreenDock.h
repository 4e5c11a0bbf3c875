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
#include "platform/Clock.h"
#include "system/LaunchAnimator.h"

#include <QtMath>

#include <memory>

namespace orvik::test {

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
