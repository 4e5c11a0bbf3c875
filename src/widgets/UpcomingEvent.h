#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvik {

// The event the next-event widget shows.
struct UpcomingEvent {
    QString title; // "Event" when the event has none
    QDateTime start;
    QDateTime end;
    // The colour of the event's calendar; nothing when it has none.
    std::optional<QColor> color;

    bool operator==(const UpcomingEvent&) const = default;
};

} // namespace orvik
