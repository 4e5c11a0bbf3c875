#include "platform/Background.h"

#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace orvik::platform {

void Workers::Running::release()
{
    if (Workers* workers = std::exchange(m_workers, nullptr))
        workers->leave();
}

Workers& Workers::shared()
{
    static auto* workers = new Workers;
    return *workers;
}

Workers::Running Workers::enter()
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return Running();
    ++m_running;
    return Running(this);
}

void Workers::leave()
{
    const std::lock_guard lock(m_mutex);
    if (--m_running == 0)
        m_none.notify_all();
}

bool Workers::finish(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_stopping.store(true, std::memory_order_relaxed);
    return m_none.wait_for(lock, wait, [this] { return m_running == 0; });
}

int Workers::running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void yieldToTheGuiThread()
{
    // On Linux a thread's nice value is its own: PRIO_PROCESS with a thread's id changes only it.
    // A nice of 10 gives it about a tenth of the processor time of a thread at 0 that wants it.
    constexpr int belowTheGuiThread = 10;
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < belowTheGuiThread)
        setpriority(PRIO_PROCESS, thread, belowTheGuiThread);
}

int endProgram(int status)
{
    if (Workers::shared().finish(workersEndWait))
        return status;
    // What the program printed is all it says; nothing else of it runs.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace orvik::platform
