// The real program as the first client of an X server that starts afresh whenever its last client
// leaves (Xorg's and Xvfb's default), started as an .xinitrc starts it: `orvik & sleep 0.2; exec
// openbox`, on a machine whose cores are busy. It aborted in Qt's start when its own check of the
// display left the server clientless under Qt's connection: the server, starting afresh, closed
// the connection Qt had just made.
#include "platform/linux/dbus/DockBusService.h"

#include "ChildProcess.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvik::test {
namespace {

using ResettingXServerIntegrationTest = TempHomeTest;

bool busNameTaken()
{
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(platform::DockBusService::serviceName)
        .value();
}

// The exit status of a child that could not be traced.
constexpr int traceRefused = 125;

bool readTracee(pid_t pid, std::uint64_t address, void* into, std::size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Whether the connect() the tracee entered with `entry` is to the X server's socket at
// `socketPath`, named or abstract.
bool connectsTo(pid_t pid, const __ptrace_syscall_info& entry, const QByteArray& socketPath)
{
    sockaddr_un address{};
    const std::size_t length = std::min<std::size_t>(entry.entry.args[2], sizeof address);
    if (length <= offsetof(sockaddr_un, sun_path) ||
        !readTracee(pid, entry.entry.args[1], &address, length) || address.sun_family != AF_UNIX)
        return false;
    QByteArray path(address.sun_path, static_cast<qsizetype>(length - offsetof(sockaddr_un, sun_path)));
    while (path.startsWith('\0'))
        path.remove(0, 1);
    while (path.endsWith('\0'))
        path.chop(1);
    return path == socketPath;
}

bool isStopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "T";
}

struct TracedStart {
    pid_t pid = -1;
    // False where this system does not let the test trace its child.
    bool traced = false;
    // The dock closed its first connection to the display before it made another.
    bool serverHeld = false;
};

// Starts the dock traced through its first two connections to the display at `displayNumber`,
// with its standard error in `errorFd`. Should it close the first before it makes the second,
// the X server, whose only client it is, is held still (SIGSTOP) from the close until the second
// connection is made, as a busy machine may leave a server unscheduled: the server then sees the
// one leave and the other come at once. Untraced from the second connection on.
TracedStart startTraced(const QByteArray& displayNumber, pid_t serverPid, int errorFd)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(displayNumber));
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char binary[] = ORVIK_BINARY;
    char* argv[] = {binary, nullptr};
    const QByteArray socketPath = "/tmp/.X11-unix/X" + displayNumber;

    TracedStart start;
    start.pid = ::fork();
    if (start.pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(traceRefused);
        ::dup2(errorFd, STDERR_FILENO);
        ::execve(binary, argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (start.pid < 0 || ::waitpid(start.pid, &status, 0) != start.pid || !WIFSTOPPED(status))
        return start;
    start.traced = true;
    ::ptrace(PTRACE_SETOPTIONS, start.pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);

    int firstConnection = -1;
    __ptrace_syscall_info entry{};
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, start.pid, nullptr, signal) != 0)
            break;
        signal = 0;
        if (::waitpid(start.pid, &status, 0) != start.pid || !WIFSTOPPED(status))
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // An exec of its own (sanitizers may start the program again) goes on; a signal
            // reaches the dock.
            if (status >> 16 == 0)
                signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, start.pid, sizeof info, &info) <= 0)
            break;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            entry = info;
            const bool leaves = entry.entry.nr == SYS_close || entry.entry.nr == SYS_shutdown;
            if (leaves && firstConnection >= 0 && static_cast<int>(entry.entry.args[0]) == firstConnection &&
                !start.serverHeld) {
                ::kill(serverPid, SIGSTOP);
                start.serverHeld = QTest::qWaitFor([&] { return isStopped(serverPid); }, 10000);
            }
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && entry.entry.nr == SYS_connect &&
                   info.exit.rval == 0 && connectsTo(start.pid, entry, socketPath)) {
            if (firstConnection >= 0)
                break;
            firstConnection = static_cast<int>(entry.entry.args[0]);
        }
    }
    if (start.serverHeld)
        ::kill(serverPid, SIGCONT);
    ::ptrace(PTRACE_DETACH, start.pid, nullptr, signal);
    return start;
}

// Of the dock's start on a server that resets, the moment that decided it, made certain: were
// the dock to leave the server clientless before Qt's connection is made, the server would take
// that connection down with it as it starts afresh, and Qt would abort.
TEST_F(ResettingXServerIntegrationTest, TheDockNeverLeavesTheServerWithoutClientsBeforeQtConnects)
{
    XvfbServer server;
    ASSERT_TRUE(server.start(false, "1280x800x24", XvfbServer::Reset::whenLastClientLeaves));
    const QString errorsPath = homePath() + QStringLiteral("/orvik-errors");
    const int errorFd = ::open(QFile::encodeName(errorsPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(errorFd, 0);
    const TracedStart start = startTraced(server.display().mid(1), server.serverProcessId(), errorFd);
    ::close(errorFd);
    ASSERT_GT(start.pid, 0);
    int status = 0;
    if (!start.traced) {
        ::waitpid(start.pid, &status, 0);
        GTEST_SKIP() << "this system does not let the test trace the dock";
    }
    bool ended = false;
    const bool reachedTheBus = QTest::qWaitFor(
        [&] {
            ended = ended || ::waitpid(start.pid, &status, WNOHANG) == start.pid;
            return ended || busNameTaken();
        },
        60000);
    if (!ended) {
        ::kill(start.pid, SIGKILL);
        ::waitpid(start.pid, &status, 0);
    }
    EXPECT_TRUE(reachedTheBus && !ended)
        << (start.serverHeld ? "the server was held with no client; " : "")
        << (ended && WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                         : std::string())
        << ": " << TempHomeTest::contents(errorsPath).constData();
    ASSERT_TRUE(QTest::qWaitFor([] { return !busNameTaken(); }, 10000));
}

TEST_F(ResettingXServerIntegrationTest, TheDockStartsAsItsFirstClientWithALateWindowManager)
{
    XvfbServer server;
    ASSERT_TRUE(server.start(false, "1280x800x24", XvfbServer::Reset::whenLastClientLeaves));
    // A few busy processes, as at the start of a session; they and the dock compete for the cores.
    std::vector<std::unique_ptr<ChildProcess>> busy;
    for (int i = 0; i < qMax(2, QThread::idealThreadCount() / 2); ++i) {
        busy.push_back(std::make_unique<ChildProcess>());
        ASSERT_TRUE(busy.back()->start("sha256sum", {QStringLiteral("/dev/zero")}));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    const QByteArray testDisplay = qgetenv("DISPLAY");

    constexpr int starts = 20;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE(i);
        QProcess dock;
        dock.setProcessEnvironment(environment);
        dock.start(QStringLiteral(ORVIK_BINARY), {});
        ASSERT_TRUE(dock.waitForStarted(5000));
        QTest::qWait(200);
        ChildProcess windowManager;
        qputenv("DISPLAY", server.display());
        ASSERT_TRUE(windowManager.start("openbox", {QStringLiteral("--sm-disable")}));
        qputenv("DISPLAY", testDisplay);

        // The dock takes its bus name once Qt's connection to the display is up: past the abort.
        const bool reachedTheBus =
            QTest::qWaitFor([&] { return dock.state() == QProcess::NotRunning || busNameTaken(); }, 60000);
        const bool startedThrough = reachedTheBus && dock.state() == QProcess::Running;
        failed += startedThrough ? 0 : 1;
        // Nothing of how it ends is in question here.
        if (dock.state() == QProcess::Running)
            dock.kill();
        EXPECT_TRUE(dock.waitForFinished(20000));
        const QByteArray said = dock.readAllStandardError();
        EXPECT_TRUE(startedThrough) << "status " << dock.exitStatus() << ", code " << dock.exitCode() << ": "
                                    << said.constData();
        EXPECT_FALSE(said.contains("could not connect to display")) << said.constData();
        windowManager.stop();
        // The name goes with the dock: the next round waits for its own.
        ASSERT_TRUE(QTest::qWaitFor([] { return !busNameTaken(); }, 10000));
    }
    EXPECT_EQ(failed, 0) << failed << " of " << starts << " starts failed";
}

} // namespace
} // namespace orvik::test
