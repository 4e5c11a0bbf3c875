#pragma once

#include "platform/DisplayPower.h"

namespace orvik::test {

// Counts the requests to put the displays to sleep.
class FakeDisplayPower : public platform::DisplayPower {
public:
    int sleeps = 0;
    void sleepNow() override { ++sleeps; }
};

} // namespace orvik::test
