#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <thread>
#include <type_traits>
#include <utility>

namespace orvik::platform {

// Runs `work` on a thread of its own, then hands its result to `done` on the GUI thread, unless
// `context` (a GUI-thread object that `done` belongs to) is gone by then.
//
// For file-system work that may never return (a folder on a stalled network or FUSE mount):
// the thread is detached, so work that hangs holds up only itself, never the event loop nor the
// end of the process. `work` must not touch the caller's state; it gets what it needs by value.
template <typename Work, typename Done> void runInBackground(QObject* context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&>;
    std::thread([guard = QPointer<QObject>(context), work = std::move(work),
                 done = std::move(done)]() mutable {
        Result result = work();
        // The application lives as long as the event loop that delivers this; `guard` is only
        // read there, on the GUI thread.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace orvik::platform
