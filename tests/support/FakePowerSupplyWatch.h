#pragma once

#include "platform/PowerSupplyWatch.h"

namespace orvik::test {

// Reports a change when the test says so.
class FakePowerSupplyWatch : public platform::PowerSupplyWatch {
public:
    bool reports = true;

    bool canReportChanges() const override { return reports; }
    void report() { emit changed(); }
};

} // namespace orvik::test
