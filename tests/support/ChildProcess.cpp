#include "ChildProcess.h"

#include "XTestClient.h"

#include <QFile>
#include <QThread>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvik::test {

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::start(const QByteArray& program, const QStringList& arguments, int* readFd,
                         int childWriteFd)
{
    int fds[2] = {-1, -1};
    if (readFd && pipe2(fds, O_CLOEXEC) != 0)
        return false;

    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        if (readFd) {
            // dup2 clears close-on-exec on the copy the child keeps; when the pipe already
            // has that number, clear the flag by hand.
            if (fds[1] == childWriteFd)
                fcntl(childWriteFd, F_SETFD, 0);
            else
                dup2(fds[1], childWriteFd);
        }
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            if (childWriteFd != STDOUT_FILENO)
                dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        setpgid(0, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (readFd) {
        close(fds[1]);
        *readFd = fds[0];
    }
    return true;
}

bool ChildProcess::isRunning() const
{
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

void ChildProcess::stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        QThread::msleep(20);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

QByteArray readLine(int fd, int timeoutMs)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0)
            break;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            break;
        line.append(c);
    }
    return line.trimmed();
}

namespace {
bool windowManagerRunning(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    bool found = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        found = reply && xcb_get_property_value_length(reply) > 0;
        free(reply);
    }
    free(atom);
    xcb_disconnect(connection);
    return found;
}
} // namespace

QStringList XvfbServer::windowManager()
{
    const QStringList chosen =
        QString::fromLocal8Bit(qgetenv("ORVIK_TEST_WINDOW_MANAGER")).split(u' ', Qt::SkipEmptyParts);
    if (chosen == QStringList{QStringLiteral("none")})
        return {};
    return chosen.isEmpty() ? QStringList{QStringLiteral("openbox"), QStringLiteral("--sm-disable")} : chosen;
}

bool XvfbServer::start(bool withWindowManager, const QByteArray& screen, Reset reset)
{
    int readFd = -1;
    constexpr int kDisplayFd = 3;
    QStringList arguments{QStringLiteral("-displayfd"), QString::number(kDisplayFd), QStringLiteral("-screen"),
                          QStringLiteral("0"), QString::fromLatin1(screen), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("+extension"), QStringLiteral("Composite")};
    if (reset == Reset::never)
        arguments.append(QStringLiteral("-noreset"));
    if (!m_server.start("Xvfb", arguments, &readFd, kDisplayFd))
        return false;
    const QByteArray number = readLine(readFd, 10000);
    close(readFd);
    if (number.isEmpty())
        return false;
    m_display = ":" + number;
    if (!withWindowManager || windowManager().isEmpty())
        return true;

    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_display);
    QList<QStringList> commands{{}};
    for (const QString& word : windowManager()) {
        if (word == QLatin1String("+"))
            commands.append(QStringList());
        else
            commands.last().append(word);
    }
    QStringList command = commands.takeFirst();
    const QByteArray program = QFile::encodeName(command.takeFirst());
    const bool started = m_windowManager.start(program, command);
    qputenv("DISPLAY", previous);
    if (!started)
        return false;
    bool announced = false;
    for (int i = 0; i < 250 && !announced; ++i) {
        announced = windowManagerRunning(m_display);
        if (!announced)
            QThread::msleep(20);
    }
    if (!announced)
        return false;
    // A window manager may announce itself before it manages windows (openbox does); a window
    // mapped in that gap stays unmanaged, so wait until a probe window really is managed.
    XTestClient probe(m_display);
    if (!probe.waitForWindowManager(10000))
        return false;
    qputenv("DISPLAY", m_display);
    bool companionsStarted = true;
    for (QStringList& companion : commands) {
        if (companion.isEmpty())
            continue;
        m_companions.push_back(std::make_unique<ChildProcess>());
        const QByteArray name = QFile::encodeName(companion.takeFirst());
        companionsStarted = m_companions.back()->start(name, companion) && companionsStarted;
    }
    qputenv("DISPLAY", previous);
    return companionsStarted;
}

bool DbusSession::start()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = qgetenv("HOME") + "/.local/share";
    const QString configPath = m_configDir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!m_configDir.isValid() || !config.open(QIODevice::WriteOnly))
        return false;
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + QString::fromLocal8Bit(dataHome).toHtmlEscaped().toUtf8() + R"(/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    config.close();

    int readFd = -1;
    constexpr int kAddressFd = 3;
    if (!m_daemon.start("dbus-daemon", {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                                        QStringLiteral("--print-address=%1").arg(kAddressFd)},
                        &readFd, kAddressFd))
        return false;
    m_address = readLine(readFd, 10000);
    close(readFd);
    return !m_address.isEmpty();
}

} // namespace orvik::test
