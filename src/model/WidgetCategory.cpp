/*
 * Gives each gallery filter its chip title and files each widget kind under one filter.
 */
#include "model/WidgetCategory.h"

namespace orvik {

QString title(WidgetCategory category)
{
    // There is no default branch, so a compiler switch warning can flag a category left out. The
    // empty return after the switch covers a value outside the enum.
    switch (category) {
    case WidgetCategory::all:
        return QStringLiteral("All");
    case WidgetCategory::timeWeather:
        return QStringLiteral("Time & Weather");
    case WidgetCategory::productivity:
        return QStringLiteral("Productivity");
    case WidgetCategory::media:
        return QStringLiteral("Media");
    case WidgetCategory::system:
        return QStringLiteral("System");
    }
    return {};
}

WidgetCategory category(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::clock:
    case WidgetKind::date:
    case WidgetKind::weather:
    case WidgetKind::worldClock:
        return WidgetCategory::timeWeather;
    case WidgetKind::nextEvent:
    case WidgetKind::pomodoro:
    case WidgetKind::findMy:
    case WidgetKind::shelf:
        return WidgetCategory::productivity;
    case WidgetKind::nowPlaying:
        return WidgetCategory::media;
    case WidgetKind::battery:
    case WidgetKind::cpu:
    case WidgetKind::bluetooth:
    case WidgetKind::network:
    case WidgetKind::memory:
    case WidgetKind::disk:
    case WidgetKind::quickToggles:
        // The system kinds fall through to the return below, which also catches a value outside
        // the listed kinds. Such a value lands in system, never in all.
        break;
    }
    return WidgetCategory::system;
}

} // namespace orvik
