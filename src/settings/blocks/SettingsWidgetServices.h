#pragma once

#include "model/WidgetKind.h"
#include "painting/WidgetTilePainter.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvik {

class CalendarMonitor;
class PomodoroTimer;
class ShelfStore;
class TrashMonitor;
class WeatherMonitor;

// The widget services the Dock and Widgets pages show and drive. A test leaves out what it
// does not drive: a missing service hides the control that shows it, a missing tile maker
// leaves the previews empty.
struct SettingsWidgetServices {
    // A live tile of the kind, for the gallery cards and the widget rows' popovers; null when
    // the tile's service is missing.
    std::function<std::unique_ptr<WidgetTilePainter>(WidgetKind kind)> makeTile;
    WeatherMonitor* weather = nullptr;
    CalendarMonitor* calendar = nullptr;
    PomodoroTimer* pomodoro = nullptr;
    ShelfStore* shelf = nullptr;
    TrashMonitor* trash = nullptr;
    // Opens a URL given as text (settings-pane URLs included); unset opens nothing.
    std::function<void(const QString& url)> openURLString;
};

} // namespace orvik
