#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace orvik::test {

// A helper program (X server, window manager, bus daemon, peer) run for a test. It is started
// without a shell, dies with the test process, and is stopped when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments`. When `outputFd` is not null, a pipe is created and
    // its write end is passed to the child as descriptor number `*outputFd` is set to; the
    // read end is returned through `readFd`. Returns false when the program can't start.
    bool start(const QByteArray& program, const QStringList& arguments, int* readFd = nullptr,
               int childWriteFd = -1);
    void stop();
    pid_t pid() const { return m_pid; }
    bool isRunning() const;

private:
    pid_t m_pid = -1;
};

// Reads one line from `fd`, waiting at most `timeoutMs`.
QByteArray readLine(int fd, int timeoutMs);

// A private X server ("Xvfb -displayfd", with the Composite extension) with an optional window
// manager: openbox, or the command line in $ORVIK_TEST_WINDOW_MANAGER ("jwm", "xfwm4
// --compositor=off", ...), so one test program can be run under several window managers; "none"
// starts none, for a test that starts one itself later. Programs after a "+" start once the
// window manager manages windows ("openbox --sm-disable + tint2": a panel, a compositor).
class XvfbServer {
public:
    enum class Reset {
        never,
        // As Xorg and Xvfb do by default: the server starts afresh whenever its last client leaves.
        whenLastClientLeaves,
    };
    // Starts the server; `display()` is ":N" on success.
    bool start(bool withWindowManager = true, const QByteArray& screen = "1280x800x24",
               Reset reset = Reset::never);
    QByteArray display() const { return m_display; }
    // The server's process, for a test that kills it under its clients.
    pid_t serverProcessId() const { return m_server.pid(); }
    // The window manager's command line: program first; empty for none.
    static QStringList windowManager();

private:
    ChildProcess m_server;
    ChildProcess m_windowManager;
    std::vector<std::unique_ptr<ChildProcess>> m_companions;
    QByteArray m_display;
};

// A private session bus ("dbus-daemon --session").
// A private bus daemon. It starts on demand only the services a test puts in the user's data
// folder ($XDG_DATA_HOME/dbus-1/services), never those installed on the machine: a file manager
// or a portal installed here must not answer in place of the test's own peers.
class DbusSession {
public:
    bool start();
    // The bus address, as DBUS_SESSION_BUS_ADDRESS takes it.
    QByteArray address() const { return m_address; }
    // The daemon's process, for a test that kills it under its clients.
    pid_t daemonProcessId() const { return m_daemon.pid(); }

private:
    QTemporaryDir m_configDir;
    ChildProcess m_daemon;
    QByteArray m_address;
};

} // namespace orvik::test
