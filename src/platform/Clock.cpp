#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace orvik::platform {
namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer(int intervalMs, bool repeating, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        // Every timer here has a length the dock promises (a frame, a 3 s check, the 8 s end of a
        // launch bounce); a coarse timer of a second or more may fire 5 % early or late.
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(intervalMs);
        // A callback may destroy its own handle (a phase that ends stops its timer), so the
        // callback is kept alive for the length of the call and the QTimer is deleted later.
        auto shared = std::make_shared<std::function<void()>>(std::move(callback));
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [shared] {
            const auto keepAlive = shared;
            (*keepAlive)();
        });
        m_timer->start();
    }
    ~SystemTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 epochMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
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
