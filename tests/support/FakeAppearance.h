#pragma once

#include "platform/Appearance.h"

namespace orvik::test {

// An appearance the test sets; announce() plays the desktop's change notification.
class FakeAppearance : public platform::Appearance {
    Q_OBJECT

public:
    bool dark = false;
    int reads = 0;

    // Answers at once.
    void readDark(std::function<void(bool)> done) override
    {
        ++reads;
        done(dark);
    }
    void announce() { emit changed(); }
};

} // namespace orvik::test
