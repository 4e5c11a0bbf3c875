#include "platform/linux/filework/FileWorkerProcess.h"

#include "platform/linux/filework/FileWorkerAnswers.h"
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
{
    connect(&m_reader, &FileWorkerReader::ended, this, &FileWorkerProcess::end);
}

FileWorkerProcess::~FileWorkerProcess()
{
    // Nobody is told any more: the owner is going.
    m_reader.stop();
    m_reader.dropOwed();
    end();
}

int FileWorkerProcess::start()
{
    if (isRunning())
        return 0;
    int childInput = -1;
    int childOutput = -1;
    int fromWorker = -1;
    if (!makePipe(childInput, m_toWorker) || !makePipe(fromWorker, childOutput)) {
        const int error = errno;
        for (const int fd : {childInput, m_toWorker, fromWorker, childOutput}) {
            if (fd >= 0)
                ::close(fd);
        }
        m_toWorker = -1;
        return error;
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
        ::close(fromWorker);
        m_toWorker = -1;
        return error;
    }
    m_pid = pid;
    ::fcntl(m_toWorker, F_SETFL, ::fcntl(m_toWorker, F_GETFL) | O_NONBLOCK);
    ::fcntl(fromWorker, F_SETFL, ::fcntl(fromWorker, F_GETFL) | O_NONBLOCK);
    m_reader.start(fromWorker);
    m_writable = new QSocketNotifier(m_toWorker, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &FileWorkerProcess::writeRequests);
    return 0;
}

void FileWorkerProcess::send(QCborMap request, Read read)
{
    if (!isRunning()) {
        read(QCborValue()).delivery();
        return;
    }
    const qint64 id = m_nextId++;
    request.insert(QStringLiteral("id"), id);
    m_reader.expect(id, FileWorkerAnswers::largestFrame(request), std::move(read));
    m_unsent += FileWorkerProtocol::frame(request);
    writeRequests();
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

void FileWorkerProcess::end()
{
    if (m_pid > 0) {
        m_reader.stop();
        // Gone once the event loop is back: this may run from its own signal.
        m_writable->setEnabled(false);
        m_writable->deleteLater();
        m_writable = nullptr;
        ::close(m_toWorker);
        m_toWorker = -1;
        // Ended now, or as soon as whatever holds it in the kernel lets go; never waited for.
        ::kill(m_pid, SIGKILL);
        Reaper::reapWhenEnded(m_pid);
        m_pid = -1;
        m_unsent.clear();
    }
    m_reader.failOwed();
}

} // namespace orvik::platform
