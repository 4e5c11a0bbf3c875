#pragma once

#include "dock/drag/DockDragController.h"
#include "dock/drag/DragOverlay.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "platform/Clock.h"

namespace orvik::test {

// The drag controller's services as the program wires them, over the test's own store, sounds,
// animations, icons and overlay: a real clock, the dock window the program shows, and the pointer's
// buttons as the X server sees them.
inline DockDragController::Services realDragServices(DockStore& store, platform::Sounds& sounds,
                                                     AnimationDriver& animations, IconCache& icons,
                                                     DragOverlay& overlay)
{
    DockDragController::Services drag;
    drag.store = &store;
    drag.sounds = &sounds;
    drag.clock = &platform::Clock::system();
    drag.animations = &animations;
    drag.icons = &icons;
    drag.overlay = &overlay;
    drag.hasDockWindow = &DockDragController::dockWindowExists;
    drag.isButtonUp = &DockDragController::noButtonHeld;
    return drag;
}

// Taps and drags on the tiles of `dock`, painted by `tiles`, as the program wires them, the drags
// shown in `overlay`; both controllers belong to the dock's view.
inline DockDragController& connectDrags(DockWindowController& dock, DockEntryView& tiles, DockStore& store,
                                        LaunchAnimator& launching, platform::Sounds& sounds,
                                        AnimationDriver& animations, IconCache& icons, DragOverlay& overlay)
{
    DockView& view = dock.view();
    auto* tileController = new DockEntryController(view, tiles, store, launching, TileActions{}, &view);
    auto* controller =
        new DockDragController(view, realDragServices(store, sounds, animations, icons, overlay), &view);
    controller->connectTo(*tileController);
    return *controller;
}

} // namespace orvik::test
