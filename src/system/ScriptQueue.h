#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace orvik {

class ScriptRunner;

// Runs script texts away from the GUI thread, for a caller that must not wait for the programs
// and peers they ask (a sound server, the desktop's settings portal, a stalled trash folder).
//
// Texts run one after another, in the order given, on a thread of the queue's own, and each
// answer is handed to its callback on the GUI thread when it comes. A stalled peer thus holds
// up only the texts queued behind it, never the GUI thread. Destroying the queue drops the texts
// not yet begun and waits for the one under way (the runner must outlive it); the callbacks of
// texts not yet answered are never called.
class ScriptQueue final : public QObject {
    Q_OBJECT

public:
    using Answered = std::function<void(std::optional<QString> answer)>;

    ScriptQueue(ScriptRunner& runner, const QString& name, QObject* parent = nullptr);
    ~ScriptQueue() override;

    // Queues `text`; `answered` (may be empty) receives its answer on the GUI thread.
    void run(const QString& text, Answered answered = {});
    // Texts queued or under way whose answers have not been handed over yet.
    int pending() const { return m_pending; }

private:
    ScriptRunner& m_runner;
    int m_pending = 0;
    // Last, so that it is destroyed (and waited for) first.
    QThreadPool m_thread;
};

} // namespace orvik
