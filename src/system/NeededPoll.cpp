#include "system/NeededPoll.h"

namespace orvik {

NeededPoll::NeededPoll(platform::Clock& clock, int intervalMs, std::function<void()> poll)
    : m_clock(clock)
    , m_intervalMs(intervalMs)
    , m_poll(std::move(poll)) {}

NeededPoll::~NeededPoll() = default;

bool NeededPoll::keep(bool needed) {
    if (!needed)
        m_timer.reset();
    else if (!m_timer)
        m_timer = m_clock.schedule(m_intervalMs, true, [this] { m_poll(); });
    return needed;
}

} // namespace orvik
