#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace orvik {

// A poll at a fixed interval that runs only while something needs what it finds (a tile of its
// kind in the dock, an item it watches). While nothing does, no timer is scheduled at all, so an
// idle dock is not woken for it. Whoever can tell that the need changed calls keep(); the
// owner's own refresh is the natural place, since it runs at start-up and whenever the dock's
// items or settings change, and each poll calls it again.
class NeededPoll {
public:
    NeededPoll(platform::Clock& clock, int intervalMs, std::function<void()> poll);
    ~NeededPoll();
    NeededPoll(const NeededPoll&) = delete;
    NeededPoll& operator=(const NeededPoll&) = delete;

    // Schedules the poll when `needed` and it is not scheduled yet, cancels it when not. A poll
    // already scheduled keeps its rhythm. Returns `needed`, so a refresh can read
    // `if (!m_poll.keep(hasWidget())) return;`.
    bool keep(bool needed);
    bool isRunning() const { return m_timer != nullptr; }

private:
    platform::Clock& m_clock;
    int m_intervalMs;
    std::function<void()> m_poll;
    std::unique_ptr<platform::ClockTimer> m_timer;
};

} // namespace orvik
