#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace orvik::platform {
namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer(int intervalMs, bool repeating, std::function<void()> callback)
        : m_callback(std::move(callback))
    {
        // Sub-second timers drive animation and need their full precision.
        m_timer.setTimerType(intervalMs < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        m_timer.setSingleShot(!repeating);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_callback(); });
        m_timer.start();
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    std::function<void()> m_callback;
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<ClockTimer> schedule(int intervalMs, bool repeating,
                                         std::function<void()> callback) override
    {
        return std::make_unique<SystemTimer>(intervalMs, repeating, std::move(callback));
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace orvik::platform
