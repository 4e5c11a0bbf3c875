#pragma once

#include <functional>
#include <optional>

namespace orvik::platform {

// The power switch of the machine's Wi-Fi.
class WiFi {
public:
    virtual ~WiFi() = default;

    // Reads whether Wi-Fi is powered without blocking and calls `done` once, on the GUI thread:
    // nothing when the machine has no Wi-Fi interface (or no service that knows of one).
    // `done` is not called when the object is destroyed first.
    virtual void readPower(std::function<void(std::optional<bool>)> done) = 0;
    // Asks for Wi-Fi to be powered on or off, without waiting; a refusal is ignored.
    virtual void setPower(bool on) = 0;
};

} // namespace orvik::platform
