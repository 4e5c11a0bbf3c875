#pragma once

#include "platform/Background.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace orvik::platform {

// When reading or drawing a picture is to stop: its time is up, or the program is ending.
class PictureDeadline {
public:
    explicit PictureDeadline(int milliseconds)
        : m_timer(std::max(0, milliseconds))
    {}
    bool passed() const { return m_timer.hasExpired() || Workers::shared().stopping(); }

private:
    QDeadlineTimer m_timer;
};

} // namespace orvik::platform
