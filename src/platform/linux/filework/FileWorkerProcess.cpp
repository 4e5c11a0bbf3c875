#include "platform/linux/filework/FileWorkerProcess.h"

#include "platform/linux/filework/FileWorkerProtocol.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

extern char** environ;

namespace orvik::platform {
namespace {

// A descriptor of at least 3, closed on exec, so that it never lands on the standard ones a
// child is given.
int highDescriptor(int fd)
{
    if (fd < 0 || fd >= 3)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

bool makePipe(int& readEnd, int& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = highDescriptor(fds[0]);
    writeEnd = highDescriptor(fds[1]);
    return readEnd >= 0 && writeEnd >= 0;
}

// Reaps a worker that was let go once it has really ended: a worker held in the kernel by a dead
// mount ends only when the mount answers. Its exit is seen through a descriptor of the process;
// where the kernel has none, it is tried again when the next worker ends or is let go.
class Reaper final : public QObject {
public:
    static void reapWhenEnded(pid_t pid)
    {
        tryEarlierOnes();
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            unwatched().append(pid);
            return;
        }
        new Reaper(pid, fd);
    }

private:
    Reaper(pid_t pid, int fd)
        : m_pid(pid)
        , m_fd(fd)
        , m_ended(fd, QSocketNotifier::Read)
    {
        connect(&m_ended, &QSocketNotifier::activated, this, [this] {
            ::waitpid(m_pid, nullptr, WNOHANG);
            deleteLater();
        });
    }
    ~Reaper() override { ::close(m_fd); }

    static QList<pid_t>& unwatched()
    {
        static QList<pid_t> pids;
        return pids;
    }
    static void tryEarlierOnes()
    {
        unwatched().removeIf([](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    pid_t m_pid;
    int m_fd;
    QSocketNotifier m_ended;
};

} // namespace

FileWorkerProcess::FileWorkerProcess(QString program, QObject* parent)
    : QObject(parent)
    , m_program(std::move(program))
{}

FileWorkerProcess::~FileWorkerProcess()
{
    // Nobody is told any more: the owner is going.
    m_pending.clear();
    end();
}

bool FileWorkerProcess::start()
{
    if (isRunning())
        return true;
    int childInput = -1;
    int childOutput = -1;
    if (!makePipe(childInput, m_toWorker) || !makePipe(m_fromWorker, childOutput)) {
        for (const int fd : {childInput, m_toWorker, m_fromWorker, childOutput}) {
            if (fd >= 0)
                ::close(fd);
        }
        m_toWorker = m_fromWorker = -1;
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childInput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutput, STDOUT_FILENO);
    // It starts with no signal blocked and every one handled the default way, whatever threads
    // of the dock block or catch.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = QFile::encodeName(m_program);
    const QByteArray parent = QByteArray::number(::getpid());
    char parentOption[] = "--parent";
    char* const argv[] = {const_cast<char*>(program.constData()), parentOption,
                          const_cast<char*>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childInput);
    ::close(childOutput);
    if (error != 0) {
        ::close(m_toWorker);
        ::close(m_fromWorker);
        m_toWorker = m_fromWorker = -1;
        return false;
    }
    m_pid = pid;
    ::fcntl(m_toWorker, F_SETFL, ::fcntl(m_toWorker, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fromWorker, F_SETFL, ::fcntl(m_fromWorker, F_GETFL) | O_NONBLOCK);
    m_readable = new QSocketNotifier(m_fromWorker, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &FileWorkerProcess::readAnswers);
    m_writable = new QSocketNotifier(m_toWorker, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &FileWorkerProcess::writeRequests);
    m_sinceAnswer.start();
    return true;
}

void FileWorkerProcess::send(QCborMap request, Answered answered)
{
    if (!isRunning() && !start()) {
        answered(QCborValue());
        return;
    }
    const qint64 id = m_nextId++;
    request.insert(QStringLiteral("id"), id);
    Pending pending{std::move(answered), {}};
    pending.sent.start();
    if (m_pending.isEmpty())
        m_sinceAnswer.restart();
    m_pending.insert(id, std::move(pending));
    m_unsent += FileWorkerProtocol::frame(request);
    writeRequests();
}

bool FileWorkerProcess::isStalled(qint64 ms) const
{
    if (m_pending.isEmpty() || m_sinceAnswer.elapsed() < ms)
        return false;
    for (const Pending& pending : m_pending) {
        if (pending.sent.elapsed() >= ms)
            return true;
    }
    return false;
}

void FileWorkerProcess::writeRequests()
{
    while (!m_unsent.isEmpty()) {
        const ssize_t written = ::write(m_toWorker, m_unsent.constData(), size_t(m_unsent.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
            break;
        if (written <= 0) {
            end();
            return;
        }
        m_unsent.remove(0, written);
    }
    // The rest goes once the worker has read what fills its pipe.
    if (m_writable)
        m_writable->setEnabled(!m_unsent.isEmpty());
}

void FileWorkerProcess::readAnswers()
{
    char buffer[65536];
    bool closed = false;
    for (;;) {
        const ssize_t got = ::read(m_fromWorker, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) {
            closed = true;
            break;
        }
        m_received.append(buffer, got);
    }
    bool broken = false;
    // Answered after the loop: an answer may make its asker send again, or let this worker go.
    QList<std::pair<Answered, QCborMap>> answers;
    while (const std::optional<QCborMap> answer = FileWorkerProtocol::takeFrame(m_received, broken)) {
        const auto pending = m_pending.find((*answer)[QStringLiteral("id")].toInteger());
        if (pending == m_pending.end())
            continue;
        answers.append({std::move(pending->answered), *answer});
        m_pending.erase(pending);
        m_sinceAnswer.restart();
    }
    if (closed || broken)
        end();
    for (const auto& [answered, answer] : answers)
        answered(answer);
}

void FileWorkerProcess::end()
{
    if (m_pid > 0) {
        // Gone once the event loop is back: this may run from one of their own signals.
        for (QSocketNotifier* notifier : {m_readable, m_writable}) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        m_readable = m_writable = nullptr;
        ::close(m_toWorker);
        ::close(m_fromWorker);
        m_toWorker = m_fromWorker = -1;
        // Ended now, or as soon as whatever holds it in the kernel lets go; never waited for.
        ::kill(m_pid, SIGKILL);
        Reaper::reapWhenEnded(m_pid);
        m_pid = -1;
        m_unsent.clear();
        m_received.clear();
    }
    const QHash<qint64, Pending> unanswered = std::exchange(m_pending, {});
    for (const Pending& pending : unanswered)
        pending.answered(QCborValue());
}

} // namespace orvik::platform
