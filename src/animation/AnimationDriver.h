#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace orvik {

// The one frame source of the dock's and the widget tiles' animations. Views register a step
// for as long as something of theirs moves; the driver runs a single ~60 Hz timer of its clock
// only while any step is registered, so an idle dock costs no wake-ups. Tests drive it with a
// fake clock.
class AnimationDriver : public QObject {
    Q_OBJECT
public:
    explicit AnimationDriver(platform::Clock& clock, int frameIntervalMs = 16, QObject* parent = nullptr);
    ~AnimationDriver() override;

    // The driver on the system clock.
    static AnimationDriver& shared();

    platform::Clock& clock() const { return m_clock; }
    // The time every animated value of a frame is read at.
    qint64 nowMs() const { return m_clock.monotonicMs(); }

    // Calls `step(nowMs)` on every frame until it returns false or `context` is destroyed.
    // A context has at most one step: registering again replaces it (so a view may call this
    // on every retarget without piling up steps).
    void run(QObject* context, std::function<bool(qint64 nowMs)> step);
    // Removes the step of `context`, if any.
    void stop(QObject* context);

    // True while a frame is scheduled.
    bool isRunning() const { return m_timer != nullptr; }

signals:
    // After the steps of each frame.
    void frame(qint64 nowMs);

private:
    void tick();
    void startTimer();

    struct Entry {
        QPointer<QObject> context;
        QObject* key = nullptr;
        std::function<bool(qint64)> step;
        quint64 generation = 0;
    };

    platform::Clock& m_clock;
    int m_frameIntervalMs;
    std::vector<Entry> m_entries;
    // One repeating timer while steps remain: a timer made and dropped every frame costs a timer
    // registration and a deferred delete a frame.
    std::unique_ptr<platform::ClockTimer> m_timer;
    quint64 m_generation = 0;
    bool m_ticking = false;
};

} // namespace orvik
