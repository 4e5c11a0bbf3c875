#pragma once

#include "platform/Appearance.h"

namespace orvik::test {

// An appearance the test sets; announce() plays the desktop's change notification.
class FakeAppearance : public platform::Appearance {
    Q_OBJECT

public:
    // Dark, light, or no preference.
    std::optional<bool> dark = false;
    int reads = 0;

    // Answers at once.
    void readPreference(std::function<void(std::optional<bool>)> done) override
    {
        ++reads;
        done(dark);
    }
    void announce() { emit changed(); }
};

} // namespace orvik::test
