#pragma once

#include "model/WidgetKind.h"

#include <QString>

#include <functional>

namespace orvik {

class DockStore;
class IconCache;
class PomodoroTimer;
class RunningAppsMonitor;
class ShelfStore;
class TrashMonitor;

namespace platform {
class Defaults;
class FilePanels;
} // namespace platform

// What the item options popover reads and drives. The objects are observed while the popover
// is shown (any may be null: a missing monitor reads as "nothing runs", an empty shelf, a
// stopped timer, an empty Trash). The calls are copied into the actions that run after the
// popover has closed, so none may refer to the popover. shared() wires the process-wide ones.
struct ItemOptionsServices {
    DockStore* store = nullptr;
    platform::Defaults* defaults = nullptr;
    IconCache* icons = nullptr;
    platform::FilePanels* filePanels = nullptr;
    RunningAppsMonitor* running = nullptr;
    ShelfStore* shelf = nullptr;
    PomodoroTimer* pomodoro = nullptr;
    TrashMonitor* trash = nullptr;

    // AppLauncher: start (or bring forward) an app; a widget tile's own action.
    std::function<void(const QString& appPath)> launch;
    std::function<void(WidgetKind kind)> performWidgetAction;
    // The file manager: show a file selected in its folder; open a folder.
    std::function<void(const QString& path)> reveal;
    std::function<void(const QString& path)> openFolder;
    // The Trash in the file manager; emptying it (which asks first).
    std::function<void()> openTrash;
    std::function<void()> emptyTrash;

    static ItemOptionsServices shared();
};

} // namespace orvik
