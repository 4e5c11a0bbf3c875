#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>
#include <mutex>
#include <thread>

namespace orvik::platform {

// Reads a file worker's answers on a thread of its own, so that neither reading nor decoding them
// ever holds the GUI thread, and hands each to whoever asked, on the GUI thread.
//
// Only what was asked is taken: an answer to a request it owes (once), no larger than the request
// can be answered with (FileWorkerAnswers::largestFrame), holding what the request asked for. A
// frame larger than any answer owed is known by its length field and never read further. A worker
// that sends anything else, or ends its output, is to be let go (ended()).
class FileWorkerReader final : public QObject {
    Q_OBJECT

public:
    // Hands an answer to whoever asked; runs on the GUI thread.
    using Delivery = std::function<void()>;
    struct Reading {
        Delivery delivery;
        // False when the result was no answer to the request: the delivery then gives the
        // request's failure.
        bool answers = false;
    };
    // Reads the result of an answer into its delivery, once, on the reader's thread. An undefined
    // result (no answer came) gives the request's failure.
    using Read = std::function<Reading(const QCborValue& result)>;

    explicit FileWorkerReader(QObject* parent = nullptr);
    // Stops reading; the answers it owes are dropped untold.
    ~FileWorkerReader() override;

    // Reads what comes from `fd`, which it owns from now on, until stop().
    void start(int fd);
    // Stops reading and closes the descriptor, waiting only for the answer being read, if any.
    void stop();
    bool isReading() const { return m_thread.joinable(); }

    // Owes the answer to request `id`, of at most `largestFrame` bytes, to `read`.
    void expect(qint64 id, qint64 largestFrame, Read read);
    // Every answer still owed gets its failure now.
    void failOwed();
    // Forgets the answers owed, untold: whoever asked is going.
    void dropOwed();
    // The answers owed, those read but not yet handed over included.
    int owedCount() const;
    // Whether an answer has been owed for `ms`, and none has come for as long.
    bool isStalled(qint64 ms) const;
    // How long since the last answer came, or the first was owed.
    qint64 idleMs() const { return m_sinceAnswer.isValid() ? m_sinceAnswer.elapsed() : 0; }

signals:
    // The worker ended its output, or sent what it was not asked.
    void ended();

private:
    struct Owed {
        qint64 largestFrame = 0;
        Read read;
        QElapsedTimer since;
    };
    // The reader's thread: reads until stopped, the worker's output ends or it sends what it was
    // not asked; then says so for `run`.
    void readAnswers(int fd, int wake, quint64 run);
    // Emits ended() once the GUI thread takes it, unless the reader has stopped since `run`.
    void sayEnded(quint64 run);
    // Takes the answer `frame`; false when it is no answer owed.
    bool take(const QCborMap& answer, qint64 bytes);
    qint64 largestOwed() const;
    void handOver(Delivery delivery);

    mutable std::mutex m_mutex;
    QHash<qint64, Owed> m_owed;
    // Read, and waiting to be handed over on the GUI thread.
    int m_handingOver = 0;

    // The GUI thread's own.
    std::thread m_thread;
    int m_fd = -1;
    int m_wake = -1;
    // Counts the worker's runs, so that what one said is not taken for the next.
    quint64 m_run = 0;
    QElapsedTimer m_sinceAnswer;
};

} // namespace orvik::platform
