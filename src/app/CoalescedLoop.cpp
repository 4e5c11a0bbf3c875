#include "app/CoalescedLoop.h"

namespace orvik {

CoalescedLoop::CoalescedLoop(std::function<void()> work, QObject* parent)
    : QObject(parent)
    , m_work(std::move(work))
{}

void CoalescedLoop::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &CoalescedLoop::run, Qt::QueuedConnection);
}

void CoalescedLoop::run()
{
    // Cleared first: a change the work itself makes asks for a run of its own.
    m_pending = false;
    m_work();
}

} // namespace orvik
