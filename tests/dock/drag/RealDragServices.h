#pragma once

#include "dock/drag/DockDragController.h"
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

} // namespace orvik::test
