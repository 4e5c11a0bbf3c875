#include "system/ScriptQueue.h"

#include "platform/Background.h"
#include "system/ScriptRunner.h"

#include <QMetaObject>

namespace orvik {

ScriptQueue::ScriptQueue(ScriptRunner& runner, const QString& name, QObject* parent)
    : QObject(parent)
    , m_runner(runner)
{
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(name);
}

ScriptQueue::~ScriptQueue()
{
    m_thread.clear();
    m_thread.waitForDone();
}

void ScriptQueue::run(const QString& text, Answered answered)
{
    ++m_pending;
    platform::startOn(m_thread, [this, text, answered = std::move(answered)]() mutable {
        std::optional<QString> answer = m_runner.run(text);
        // The queue waits for this thread before it goes, so it is there to receive this.
        QMetaObject::invokeMethod(
            this,
            [this, answer = std::move(answer), answered = std::move(answered)] {
                --m_pending;
                if (answered)
                    answered(answer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvik
