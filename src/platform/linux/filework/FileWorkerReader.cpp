/*
 * Reads a file worker's output on a thread of its own. The thread waits in poll on the worker's
 * descriptor and on an eventfd that stop() writes to. Each whole frame is checked against the
 * requests it owes, by id and by size, under m_mutex; the request's Read decodes the result on
 * that thread, and its Delivery is queued to the GUI thread. m_run, bumped by each stop(), makes
 * an ended() that was queued during an earlier run go unheard.
 */
#include "platform/linux/filework/FileWorkerReader.h"

#include "platform/Background.h"
#include "platform/linux/filework/FileWorkerProtocol.h"

#include <QCborMap>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvik::platform {

FileWorkerReader::FileWorkerReader(QObject* parent)
    : QObject(parent)
{}

FileWorkerReader::~FileWorkerReader()
{
    stop();
}

void FileWorkerReader::start(int fd)
{
    // Any earlier thread is joined and its descriptors closed first, which also moves m_run on.
    stop();
    m_fd = fd;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        // Unread, the worker is of no use.
        ::close(std::exchange(m_fd, -1));
        // Queued, so ended() reaches the owner from the event loop, not from inside start().
        sayEnded(m_run);
        return;
    }
    // The descriptors and the run are passed by value: the GUI thread changes the members
    // afterwards.
    m_thread = std::thread(&FileWorkerReader::readAnswers, this, m_fd, m_wake, m_run);
}

void FileWorkerReader::stop()
{
    if (!m_thread.joinable())
        return;
    // Writing to the eventfd makes it readable, which wakes the thread's poll.
    const quint64 wake = 1;
    while (::write(m_wake, &wake, sizeof wake) < 0 && errno == EINTR) {
    }
    // The thread leaves at its next poll, so this waits at most for the chunk being decoded.
    m_thread.join();
    ::close(std::exchange(m_wake, -1));
    ::close(std::exchange(m_fd, -1));
    // What the thread said of this run, and has not been heard yet, is heard of no other.
    ++m_run;
}

void FileWorkerReader::expect(qint64 id, qint64 largestFrame, Read read)
{
    const std::lock_guard lock(m_mutex);
    // When nothing was owed, the idle time starts from this request, not from an answer long past.
    if (m_owed.isEmpty())
        m_sinceAnswer.restart();
    Owed owed{largestFrame, std::move(read), {}};
    owed.since.start();
    m_owed.insert(id, std::move(owed));
}

void FileWorkerReader::failOwed()
{
    QHash<qint64, Owed> owed;
    {
        const std::lock_guard lock(m_mutex);
        // Taken out under the lock, failed outside it, so a delivery that sends a new request does
        // not meet a held mutex.
        owed = std::exchange(m_owed, {});
    }
    for (Owed& failed : owed)
        failed.read(QCborValue()).delivery();
}

void FileWorkerReader::dropOwed()
{
    QHash<qint64, Owed> dropped;
    // `dropped` is declared before the lock, so it is destroyed after the lock is released, and
    // the Read functions with it.
    const std::lock_guard lock(m_mutex);
    dropped.swap(m_owed);
}

int FileWorkerReader::owedCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_owed.size()) + m_handingOver;
}

bool FileWorkerReader::isStalled(qint64 ms) const
{
    // m_sinceAnswer belongs to the GUI thread and needs no lock. With ms at 5000 and the last
    // answer 3 s ago, this is false, however old an owed request is.
    if (!m_sinceAnswer.isValid() || m_sinceAnswer.elapsed() < ms)
        return false;
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_owed.cbegin(), m_owed.cend(),
                       [ms](const Owed& owed) { return owed.since.elapsed() >= ms; });
}

void FileWorkerReader::readAnswers(int fd, int wake, quint64 run)
{
    QByteArray received;
    char chunk[65536];
    for (;;) {
        pollfd watched[] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A stop is heard before anything waiting on the worker's descriptor is read; stop() bumps
        // m_run, so nothing is said.
        if (watched[1].revents != 0)
            return;
        // Counted among the dock's workers while it reads, never while it waits: the end of the
        // program waits for an answer being read, not for a worker that sends nothing.
        const Workers::Running reading = Workers::shared().enter();
        if (!reading)
            return;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // The descriptor is non-blocking, so EAGAIN just means poll again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero bytes is the end of the worker's output.
        if (got <= 0)
            break;
        received.append(chunk, got);
        bool broken = false;
        while (const std::optional<FileWorkerProtocol::Frame> frame =
                   FileWorkerProtocol::takeFrame(received, largestOwed(), broken)) {
            if (!take(frame->message, frame->bytes)) {
                broken = true;
                break;
            }
        }
        if (broken)
            break;
    }
    const Workers::Running telling = Workers::shared().enter();
    if (telling)
        sayEnded(run);
}

void FileWorkerReader::sayEnded(quint64 run)
{
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (run == m_run)
                emit ended();
        },
        Qt::QueuedConnection);
}

bool FileWorkerReader::take(const QCborMap& answer, qint64 bytes)
{
    const QCborValue id = answer.value(QStringLiteral("id"));
    // An answer holds the id and the result, and nothing else.
    if (!id.isInteger() || answer.size() != 2 || !answer.contains(QStringLiteral("result")))
        return false;
    Read read;
    {
        const std::lock_guard lock(m_mutex);
        const auto owed = m_owed.find(id.toInteger());
        // The entry is erased, so a second answer with the same id is unowed and breaks the
        // stream.
        if (owed == m_owed.end() || bytes > owed->largestFrame)
            return false;
        read = std::move(owed->read);
        m_owed.erase(owed);
        ++m_handingOver;
    }
    // Decoded on this thread, outside the lock. When the result does not answer the request, its
    // failure is still delivered, and the false ends the worker.
    Reading reading = read(answer.value(QStringLiteral("result")));
    handOver(std::move(reading.delivery));
    return reading.answers;
}

qint64 FileWorkerReader::largestOwed() const
{
    const std::lock_guard lock(m_mutex);
    qint64 largest = 0;
    for (const Owed& owed : m_owed)
        largest = std::max(largest, owed.largestFrame);
    return largest;
}

void FileWorkerReader::handOver(Delivery delivery)
{
    if (Workers::shared().stopping())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, delivery = std::move(delivery)] {
            {
                const std::lock_guard lock(m_mutex);
                --m_handingOver;
            }
            // The idle time restarts when the answer is handed over on the GUI thread, not when it
            // is read.
            m_sinceAnswer.restart();
            delivery();
        },
        Qt::QueuedConnection);
}

} // namespace orvik::platform
