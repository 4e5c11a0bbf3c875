#pragma once

namespace orvik::platform {

// The displays' power saving.
class DisplayPower {
public:
    virtual ~DisplayPower() = default;

    // Puts the displays to sleep now, without waiting for it to happen; a failure is ignored.
    virtual void sleepNow() = 0;
};

} // namespace orvik::platform
