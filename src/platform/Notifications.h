#pragma once

#include <QString>

namespace orvik::platform {

// Desktop notifications shown by the notification server of the session.
class Notifications {
public:
    virtual ~Notifications() = default;

    // Shows a notification at once with the default sound. Fire and forget: when no server is
    // there, or it refuses, nothing is shown and nothing else happens.
    virtual void post(const QString& title, const QString& body) = 0;
};

} // namespace orvik::platform
