#pragma once

#include "platform/WiFi.h"

#include <QList>

namespace orvik::test {

// Wi-Fi as the test sets it: `power` nothing means the machine has no Wi-Fi. Readings answer
// at once; the power asked for is recorded and becomes the state.
class FakeWiFi : public platform::WiFi {
public:
    std::optional<bool> power = true;
    QList<bool> powerRequests;
    int reads = 0;

    void readPower(std::function<void(std::optional<bool>)> done) override
    {
        ++reads;
        done(power);
    }
    void setPower(bool on) override
    {
        powerRequests.append(on);
        if (power)
            power = on;
    }
};

} // namespace orvik::test
