#pragma once

#include <QObject>

#include <functional>

namespace orvik {

// Keeps work in step with state that changes: every change notification asks for one run of
// the work, and all the changes made before the run comes lead to that one run, which reads
// the state as it then is. The run is queued behind what is already waiting in the event loop,
// so a notification sent in the middle of a change never sees the change half made.
class CoalescedLoop : public QObject {
    Q_OBJECT

public:
    explicit CoalescedLoop(std::function<void()> work, QObject* parent = nullptr);

    // Runs the work once more for every change `signal` of `sender` reports.
    template <typename Sender, typename Signal> void observe(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &CoalescedLoop::changed);
    }

    // A change: queues a run unless one is waiting.
    void changed();
    bool isPending() const { return m_pending; }

private:
    void run();

    std::function<void()> m_work;
    bool m_pending = false;
};

} // namespace orvik
