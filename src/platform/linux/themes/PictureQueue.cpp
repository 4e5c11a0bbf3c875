/*
 * Runs picture jobs in the order posted, at most m_lanes at once, with all bookkeeping on the GUI
 * thread. post() wraps a plain job as a LaterJob that decodes on a worker. startWaiting() hands
 * each started job a callback that frees its lane, calls done if the context still lives, and
 * starts more. A timer marks jobs running past m_stalledMs as stalled, so they stop counting
 * against the lanes.
 */
#include "platform/linux/themes/PictureQueue.h"

#include "platform/Background.h"

#include <algorithm>

namespace orvik::platform {

PictureQueue::PictureQueue(int lanes, int stalledMs, QObject* parent)
    : QObject(parent)
    , m_lanes(std::max(1, lanes))
    , m_stalledMs(std::max(1, stalledMs))
{
    // Checking at half the limit notices a stall between stalledMs and 1.5 times stalledMs after
    // the job starts: 5000 ms checks every 2500 ms.
    m_stallCheck.setInterval(std::max(1, m_stalledMs / 2));
    connect(&m_stallCheck, &QTimer::timeout, this, &PictureQueue::markStalled);
}

PictureQueue& PictureQueue::shared()
{
    static auto* queue = new PictureQueue;
    return *queue;
}

void PictureQueue::post(QObject* context, Job job, Done done)
{
    postLater(
        context,
        [this, job = std::move(job)](Done finished) { decode(job, std::move(finished)); },
        std::move(done));
}

void PictureQueue::postLater(QObject* context, LaterJob job, Done done)
{
    m_waiting.push_back(Waiting{context, std::move(job), std::move(done)});
    startWaiting();
}

void PictureQueue::decode(Job job, Done finished)
{
    runInBackground(
        this,
        [job = std::move(job)] {
            yieldToTheGuiThread();
            return job();
        },
        std::move(finished));
}

int PictureQueue::runningLanes() const
{
    return int(std::count_if(m_running.cbegin(), m_running.cend(),
                             [](const Running& running) { return !running.stalled; }));
}

void PictureQueue::startWaiting()
{
    // Stalled jobs stay in m_running but are not counted, so a new job can start beside each one.
    int free = m_lanes - runningLanes();
    while (free > 0 && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!next.context)
            continue;
        const quint64 id = m_nextJob++;
        m_running[id].since.start();
        --free;
        // The callback removes the id even if the job was marked stalled, then refills the lanes.
        next.job([this, id, context = next.context, done = std::move(next.done)](const QImage& image) {
            m_running.remove(id);
            if (context && done)
                done(image);
            startWaiting();
        });
    }
    // The timer runs only while some job is in m_running.
    if (m_running.isEmpty())
        m_stallCheck.stop();
    else if (!m_stallCheck.isActive())
        m_stallCheck.start();
}

void PictureQueue::markStalled()
{
    for (Running& running : m_running) {
        if (!running.stalled && running.since.elapsed() >= m_stalledMs)
            running.stalled = true;
    }
    startWaiting();
}

} // namespace orvik::platform
