#include "FakeClock.h"

#include <algorithm>

namespace orvik::test {

struct FakeClock::Entry {
    qint64 dueMs = 0;
    int intervalMs = 0;
    bool repeating = false;
    bool active = true;
    quint64 sequence = 0;
    std::function<void()> callback;
};

namespace {
class FakeTimer final : public platform::ClockTimer {
public:
    explicit FakeTimer(std::shared_ptr<FakeClock::Entry> entry)
        : m_entry(std::move(entry))
    {
    }
    ~FakeTimer() override { m_entry->active = false; }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<FakeClock::Entry> m_entry;
};
} // namespace

FakeClock::FakeClock(QDateTime start)
    : m_start(std::move(start))
{
}

FakeClock::~FakeClock() = default;

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_elapsedMs + m_wallOffsetMs);
}

void FakeClock::setNow(const QDateTime& now)
{
    m_wallOffsetMs = m_start.msecsTo(now) - m_elapsedMs;
}

std::unique_ptr<platform::ClockTimer> FakeClock::schedule(int intervalMs, bool repeating,
                                                          std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->intervalMs = std::max(0, intervalMs);
    entry->dueMs = m_elapsedMs + entry->intervalMs;
    entry->repeating = repeating;
    entry->sequence = m_sequence++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<FakeTimer>(entry);
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_elapsedMs + std::max<qint64>(0, ms);
    for (;;) {
        std::erase_if(m_entries, [](const auto& entry) { return !entry->active; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->dueMs != b->dueMs ? a->dueMs < b->dueMs : a->sequence < b->sequence;
        });
        if (next == m_entries.end() || (*next)->dueMs > target)
            break;
        std::shared_ptr<Entry> entry = *next;
        m_elapsedMs = std::max(m_elapsedMs, entry->dueMs);
        if (entry->repeating) {
            // A zero interval would never let time move on.
            entry->dueMs += std::max(1, entry->intervalMs);
            entry->sequence = m_sequence++;
        } else {
            entry->active = false;
        }
        auto callback = entry->callback; // the callback may destroy its own timer
        callback();
    }
    m_elapsedMs = target;
}

int FakeClock::activeTimers() const
{
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->active; }));
}

} // namespace orvik::test
