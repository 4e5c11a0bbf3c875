#include "platform/linux/kernel/TerminationSignals.h"

#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvik::platform {
namespace {

// The handler's two ways out: to the event loop, and to the thread that watches the signals.
int g_loopPipe[2] = {-1, -1};
int g_watchPipe[2] = {-1, -1};

std::atomic<bool> g_terminationDone{false};

// What the watching thread writes when the GUI thread cannot.
struct LastResort {
    std::mutex mutex;
    std::string path;
    std::string bytes;
    std::string description;
};

LastResort& lastResort()
{
    // Never destroyed: the watching thread may need it while the process exits.
    static auto* file = new LastResort;
    return *file;
}

void onSignal(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t written = ::write(g_loopPipe[1], &byte, 1);
    written = ::write(g_watchPipe[1], &byte, 1);
    errno = savedErrno;
}

const char* signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "the termination signal";
    }
}

void say(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t step = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return;
        done += static_cast<std::size_t>(step);
    }
}

// Ends the process as the signal would have, had nobody handled it.
[[noreturn]] void endBySignal(int number)
{
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

int waitForSignal()
{
    for (;;) {
        pollfd watched{g_watchPipe[0], POLLIN, 0};
        if (::poll(&watched, 1, -1) < 0 && errno != EINTR)
            return -1;
        unsigned char byte = 0;
        if (::read(g_watchPipe[0], &byte, 1) == 1)
            return byte;
    }
}

// The watching thread: after a signal, the GUI thread has `graceMs` to finish the termination
// routine; if it has not, what the routine would have restored is written here, and the process
// ends all the same.
void watchSignals()
{
    const int number = waitForSignal();
    if (number < 0)
        return;
    const auto grace = std::chrono::milliseconds(TerminationSignals::graceMs);
    const std::string seconds = std::to_string(TerminationSignals::graceMs / 1000);
    std::this_thread::sleep_for(grace);

    if (g_terminationDone.load()) {
        // Everything is saved; whatever holds the process up after that gets as long again.
        std::this_thread::sleep_for(grace);
        say("orvik: the dock had saved its settings but did not end within " +
            std::to_string(2 * TerminationSignals::graceMs / 1000) + " s of " + signalName(number) +
            "; it stops now\n");
        ::_exit(0);
    }

    std::string path;
    std::string bytes;
    std::string description;
    {
        LastResort& file = lastResort();
        const std::lock_guard lock(file.mutex);
        path = file.path;
        bytes = file.bytes;
        description = file.description;
    }
    std::string message = "orvik: the dock did not end within " + seconds + " s of " + signalName(number);
    if (path.empty()) {
        message += "; it stops now\n";
    } else if (const int error = writeFileAtomically(path.c_str(), bytes.data(), bytes.size()); error != 0) {
        char buffer[256];
        message += ", and " + description + " could not be given back (" + path + ": " +
                   ::strerror_r(error, buffer, sizeof buffer) + "); it stops now\n";
    } else {
        message += ": " + description + " were given back (" + path + "), and it stops now\n";
    }
    say(message);
    endBySignal(number);
}

bool makePipe(int (&ends)[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) == 0;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    static const bool ready = [] {
        if (!makePipe(g_loopPipe) || !makePipe(g_watchPipe))
            return false;
        // The watching side waits in poll(); only the handler's side must never block.
        ::fcntl(g_watchPipe[0], F_SETFL, ::fcntl(g_watchPipe[0], F_GETFL) & ~O_NONBLOCK);
        std::thread(watchSignals).detach();
        return true;
    }();
    if (!ready)
        return;
    m_notifier = new QSocketNotifier(g_loopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, SIG_DFL);
    // Past the event loop: whatever the termination routine had to do is done.
    setTerminationDone();
}

void TerminationSignals::setLastResortFile(const QString& path, const QByteArray& bytes,
                                           const QString& description)
{
    LastResort& file = lastResort();
    const std::lock_guard lock(file.mutex);
    file.path = QFile::encodeName(path).toStdString();
    file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.description = description.toStdString();
}

void TerminationSignals::setTerminationDone()
{
    g_terminationDone.store(true);
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_loopPipe[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}

} // namespace orvik::platform
