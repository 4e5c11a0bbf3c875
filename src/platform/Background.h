#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace orvik::platform {

// The threads that work for the dock off the GUI thread, counted while they run, so that the end
// of the program can tell them to stop and wait for them before its objects go: a worker that
// runs on while the main thread destroys the application and the static objects reads what is
// being destroyed. Work that may never return (a folder on a stalled network or FUSE mount waits
// in the kernel, beyond any signal) is never waited for without bound: finish() gives up after
// its wait, and the program then ends without destroying anything (see endProgram()).
class Workers {
public:
    // One counted worker: counted from when it is made until it is released or goes.
    class Running {
    public:
        Running() = default;
        Running(Running&& other) noexcept
            : m_workers(std::exchange(other.m_workers, nullptr))
        {}
        Running& operator=(Running&& other) noexcept
        {
            if (this != &other) {
                release();
                m_workers = std::exchange(other.m_workers, nullptr);
            }
            return *this;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() { release(); }

        // False when the program was ending and the work must not start.
        explicit operator bool() const { return m_workers != nullptr; }
        void release();

    private:
        friend class Workers;
        explicit Running(Workers* workers)
            : m_workers(workers)
        {}
        Workers* m_workers = nullptr;
    };

    // The process's workers; never destroyed, as workers left running may still end after the
    // program's static objects are gone.
    static Workers& shared();

    // Counts a worker about to start. Empty once finish() has been called: nothing starts then.
    Running enter();
    // Whether the workers are told to stop: long work stops at its next good point, and results
    // are no longer handed to the event loop, which has ended.
    bool stopping() const { return m_stopping.load(std::memory_order_relaxed); }
    // Tells the workers to stop and waits until none runs or `wait` has passed; whether none runs.
    // No worker starts afterwards.
    bool finish(std::chrono::milliseconds wait);
    int running() const;

private:
    void leave();

    mutable std::mutex m_mutex;
    std::condition_variable m_none;
    int m_running = 0;
    bool m_closed = false;
    std::atomic<bool> m_stopping{false};
};

// How long the end of the program waits for workers that are still drawing or reading.
constexpr std::chrono::milliseconds workersEndWait{1000};

// The end of main(), once everything is saved: the workers are told to stop and given
// workersEndWait to end. If one still runs (held by a file system that does not answer), the
// process ends here with `status`, before any object of main() or any static object is
// destroyed under it; otherwise `status` is returned for main() to return.
int endProgram(int status);

// Lowers the calling thread's scheduling priority below the GUI thread's, for long work that uses
// the processor throughout (decoding pictures): on a machine with few cores, the GUI thread then
// still answers the window manager and draws its frames while such work runs. Only the calling
// thread is changed.
void yieldToTheGuiThread();

// Runs `work` on a thread of its own, counted among the workers. False, and nothing runs, once the
// program is ending. `work` is destroyed on that thread before the worker counts as ended.
template <typename Work> bool startWorker(Work work)
{
    Workers::Running running = Workers::shared().enter();
    if (!running)
        return false;
    std::thread([running = std::move(running), work = std::move(work)]() mutable {
        {
            Work own = std::move(work);
            own();
        }
        running.release();
    }).detach();
    return true;
}

// Runs `work` on `pool` (a pool of the dock's own: Qt's global pool serves its painting, which
// must never wait behind the dock's work), counted among the workers from now until it has run.
// False, and nothing runs, once the program is ending.
template <typename Work> bool startOn(QThreadPool& pool, Work work)
{
    Workers::Running running = Workers::shared().enter();
    if (!running)
        return false;
    // The pool takes copies of what it runs; a task it drops unrun releases its count as it goes.
    struct Task {
        Workers::Running running;
        Work work;
    };
    auto task = std::make_shared<Task>(Task{std::move(running), std::move(work)});
    pool.start([task] {
        {
            Work own = std::move(task->work);
            if (!Workers::shared().stopping())
                own();
        }
        task->running.release();
    });
    return true;
}

// Runs `work` on a thread of its own, then hands its result to `done` on the GUI thread, unless
// `context` (a GUI-thread object that `done` belongs to) is gone by then or the program is ending.
//
// For file-system work that may never return (a folder on a stalled network or FUSE mount): the
// thread is not joined, so work that hangs holds up only itself, never the event loop nor the end
// of the process. `work` must not touch the caller's state; it gets what it needs by value.
template <typename Work, typename Done> void runInBackground(QObject* context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&>;
    startWorker(
        [guard = QPointer<QObject>(context), work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            // The application lives until the workers have ended (endProgram()); `guard` is only read
            // on the GUI thread.
            QCoreApplication* application = QCoreApplication::instance();
            if (!application || Workers::shared().stopping())
                return;
            QMetaObject::invokeMethod(
                application,
                [guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
                    if (guard)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
}

} // namespace orvik::platform
