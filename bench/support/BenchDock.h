#pragma once

#include "animation/AnimationDriver.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/DockScreens.h"
#include "dock/view/DockWindowController.h"
#include "platform/PanelWindows.h"

#include "BenchStore.h"

#include <QPointF>
#include <QRectF>

#include <memory>

namespace orvik::bench {

// Panels that are never handed to a window system.
class NoPanelWindows final : public platform::PanelWindows {
public:
    void prepareDockPanel(QWindow&) override {}
    void setInputRegion(QWindow&, const QList<QRect>&) override {}
    void setVisibleRegion(QWindow&, const std::optional<QRegion>&) override {}
};

// One display, all of it usable.
class OneScreen final : public DockScreens {
public:
    explicit OneScreen(const QRectF& frame = QRectF(0, 0, 1920, 1080))
        : frame(frame)
    {}
    QList<DockScreen> screens() const override { return {{QStringLiteral("BENCH-1"), frame, frame}}; }
    const QRectF frame;
};

// The benchmark store's dock on one fake display, with the pointer wherever `cursor` says and
// time as the store's fake clock tells it.
struct BenchDock : BenchStore {
    explicit BenchDock(const QList<DockItem>& items, const QRectF& screen = QRectF(0, 0, 1920, 1080))
        : BenchStore(items)
        , screens(screen)
    {}

    // Made and shown on first use, so a benchmark can change the settings first.
    DockWindowController& controller()
    {
        if (!m_controller) {
            DockWindowController::Services services;
            services.store = store.get();
            services.clock = &clock;
            services.screens = &screens;
            services.panelWindows = &panelWindows;
            services.pointer = &pointer;
            services.animations = &animations;
            services.cursorPosition = [this] { return cursor; };
            m_controller = std::make_unique<DockWindowController>(services);
            m_controller->showPanel();
        }
        return *m_controller;
    }

    OneScreen screens;
    NoPanelWindows panelWindows;
    DockPointer pointer;
    AnimationDriver animations{clock};
    QPointF cursor;

private:
    std::unique_ptr<DockWindowController> m_controller;
};

} // namespace orvik::bench
