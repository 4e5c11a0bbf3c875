#include "animation/AnimationDriver.h"

#include <algorithm>

namespace orvik {

AnimationDriver::AnimationDriver(platform::Clock& clock, int frameIntervalMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_frameIntervalMs(std::max(frameIntervalMs, 1))
{}

AnimationDriver::~AnimationDriver() = default;

AnimationDriver& AnimationDriver::shared()
{
    static AnimationDriver* driver = new AnimationDriver(platform::Clock::system());
    return *driver;
}

void AnimationDriver::run(QObject* context, std::function<bool(qint64)> step)
{
    if (!context || !step) {
        return;
    }
    const quint64 generation = ++m_generation;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.key == context && e.context; });
    if (it != m_entries.end()) {
        it->step = std::move(step);
        it->generation = generation;
    } else {
        m_entries.push_back(Entry{QPointer<QObject>(context), context, std::move(step), generation});
    }
    startTimer();
}

void AnimationDriver::stop(QObject* context)
{
    for (auto& e : m_entries) {
        if (e.key == context) {
            // Cleared rather than erased: stop() may be called from inside a step.
            e.step = nullptr;
        }
    }
}

void AnimationDriver::startTimer()
{
    if (!m_timer) {
        m_timer = m_clock.schedule(m_frameIntervalMs, true, [this] { tick(); });
    }
}

void AnimationDriver::tick()
{
    if (m_ticking) {
        return;
    }
    m_ticking = true;
    const qint64 now = nowMs();
    // Steps registered during this frame run from the next frame on.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = m_entries[i];
        if (!entry.context || !entry.step) {
            entry.step = nullptr;
            continue;
        }
        const quint64 generation = entry.generation;
        auto step = entry.step; // a copy: the step may replace or stop itself while it runs
        const bool more = step(now);
        Entry& after = m_entries[i]; // run() may have grown the vector
        if (!more && after.generation == generation) {
            after.step = nullptr;
        }
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return !e.context || !e.step; }),
                    m_entries.end());
    m_ticking = false;
    if (m_entries.empty()) {
        m_timer.reset(); // a clock's timer may end itself from its own callback
    }
    emit frame(now);
}

} // namespace orvik
