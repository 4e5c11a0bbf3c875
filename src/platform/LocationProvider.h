#pragma once

#include <functional>

namespace orvik::platform {

// A place on the earth, in degrees.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Coordinate&) const = default;
};

// The user's own location, for the weather of "here". Asking never blocks: answers arrive
// later, on the GUI thread, through the handlers.
class LocationProvider {
public:
    // Whether this program may ask for the location; the numbers are the ones the weather
    // monitor's rules use.
    enum class Authorization { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

    struct Handlers {
        // The authorization has been decided (after requestAuthorization()) or has changed.
        std::function<void()> authorizationChanged;
        // A location was found after requestLocation().
        std::function<void(Coordinate)> located;
        // requestLocation() found none.
        std::function<void()> failed;
    };

    virtual ~LocationProvider() = default;

    virtual Authorization authorization() const = 0;
    // Decides the authorization; the answer comes through `authorizationChanged`.
    virtual void requestAuthorization() = 0;
    // Asks once for the current location; the answer comes through `located` or `failed`.
    virtual void requestLocation() = 0;
    // Replaces the handlers; a handler left empty is not called.
    virtual void setHandlers(Handlers handlers) = 0;
};

} // namespace orvik::platform
