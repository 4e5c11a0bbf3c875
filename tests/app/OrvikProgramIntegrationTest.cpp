// The real program, started as a user would start it, in an empty home on a private X server
// with a private session bus.
#include "app/SystemDock.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/linux/dbus/DockBusService.h"
#include "system/DesktopScriptRunner.h"

#include "ChildProcess.h"
#include "Contrast.h"
#include "FullFileSystem.h"
#include "GuiPing.h"
#include "LargePictures.h"
#include "PointerDrive.h"
#include "ProcFiles.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvik;

namespace {

const QString orvikBinary = QStringLiteral(ORVIK_BINARY);

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(3000);
    return process.readAllStandardOutput();
}

// The window of process `pid` whose type is the dock type, empty for none.
QString dockWindow(qint64 pid)
{
    const QList<QByteArray> windows =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
            .split('\n');
    for (const QByteArray& window : windows) {
        if (window.trimmed().isEmpty())
            continue;
        const QString id = QString::fromLatin1(window.trimmed());
        const QByteArray type =
            run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type.contains("_NET_WM_WINDOW_TYPE_DOCK"))
            return id;
    }
    return {};
}

bool hasDockWindow(qint64 pid)
{
    return !dockWindow(pid).isEmpty();
}

// Where the X server has window `id` on the screen.
QRect windowGeometry(const QString& id)
{
    QMap<QByteArray, int> values;
    const QByteArray shell =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    for (const QByteArray& line : shell.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// A memory figure of process `pid` from its status, in MiB: "VmRSS" what it holds now, "VmHWM"
// the most it has held so far.
qint64 memoryMiB(qint64 pid, const QByteArray& field)
{
    const qint64 kib = test::memoryKiB(pid, field);
    return kib < 0 ? -1 : kib / 1024;
}

// The process id the running dock wrote into its lock.
qint64 lockHolder()
{
    QFile lock(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/orvik/orvik.lock"));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    // The holder's process id, on the first line.
    return lock.readLine().trimmed().toLongLong();
}

struct Finished {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

Finished runToEnd(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(orvikBinary, arguments);
    Finished finished;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return finished;
    }
    finished.exitCode = process.exitCode();
    finished.status = process.exitStatus();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// The test tray host (status_notifier_watcher.py) on the private session bus.
class TrayHost {
public:
    bool start()
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(ORVIK_TEST_SCRIPTS "/status_notifier_watcher.py")});
        return m_process.waitForStarted(5000) && readLine(15000) == "ready";
    }
    ~TrayHost()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QByteArray readLine(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    QByteArray command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return readLine(10000);
    }

    // The menu's entries as the host sees them.
    QJsonObject layout() { return QJsonDocument::fromJson(command("layout")).object(); }

    // The largest picture of the item's icon as the host gets it; a null image without one.
    QImage icon()
    {
        const QList<QByteArray> words = command("icon").split(' ');
        if (words.size() != 3)
            return {};
        const int width = words[0].toInt();
        const int height = words[1].toInt();
        const QByteArray argb = QByteArray::fromHex(words[2]);
        if (width <= 0 || height <= 0 || argb.size() != qsizetype(width) * height * 4)
            return {};
        QImage image(width, height, QImage::Format_ARGB32);
        // Each pixel's alpha, red, green and blue, in that order (network byte order).
        for (int i = 0; i < width * height; ++i) {
            const auto byte = [&](int k) { return static_cast<unsigned char>(argb[i * 4 + k]); };
            image.setPixel(i % width, i / width, qRgba(byte(1), byte(2), byte(3), byte(0)));
        }
        return image;
    }

private:
    QProcess m_process;
};

// The visible entries of a menu node: labels, "-" for separators.
QStringList visibleEntries(const QJsonObject& node)
{
    QStringList entries;
    for (const QJsonValue& child : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject entry = child.toObject();
        if (!entry.value(QStringLiteral("visible")).toBool(true))
            continue;
        entries.append(entry.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                           ? QStringLiteral("-")
                           : entry.value(QStringLiteral("label")).toString());
    }
    return entries;
}

QJsonObject entryLabelled(const QJsonObject& node, const QString& label)
{
    for (const QJsonValue& child : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject entry = child.toObject();
        if (entry.value(QStringLiteral("label")).toString() == label)
            return entry;
        const QJsonObject inner = entryLabelled(entry, label);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// The labels of a menu node's entries, at any depth, that carry a keyboard shortcut.
QStringList entriesWithShortcuts(const QJsonObject& node)
{
    QStringList labels;
    for (const QJsonValue& child : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject entry = child.toObject();
        if (entry.contains(QStringLiteral("shortcut")))
            labels.append(entry.value(QStringLiteral("label")).toString());
        labels += entriesWithShortcuts(entry);
    }
    return labels;
}

} // namespace

namespace orvik::test {

class OrvikProgramIntegrationTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The fixture marks each save in the stored flag of automatic switching; the program
        // must read the real flag.
        QObject::disconnect(&defaults(), &platform::Defaults::changed, nullptr, nullptr);
    }

    void TearDown() override
    {
        if (m_orvik.state() != QProcess::NotRunning) {
            m_orvik.kill();
            m_orvik.waitForFinished(5000);
        }
        StoreFixture::TearDown();
    }

    const QString& dockDomain() const { return DesktopScriptRunner::systemDockDomain; }

    // The user's settings and system Dock before the program starts, written out.
    void seed(bool hideSystemDock, bool systemDockAutohide, std::optional<double> systemDockDelay)
    {
        store().mutateSettings(
            [hideSystemDock](DockSettings& settings) { settings.hideSystemDock = hideSystemDock; });
        defaults().set(QStringLiteral("autohide"), systemDockAutohide, dockDomain());
        if (systemDockDelay)
            defaults().set(QStringLiteral("autohide-delay"), *systemDockDelay, dockDomain());
        defaults().flush();
    }

    // The stored state as the program left it on disk.
    static platform::Defaults onDisk(const QString& configHome)
    {
        return platform::Defaults(configHome + QStringLiteral("/orvik"));
    }
    QVariant systemDockValue(const char* key) const
    {
        return onDisk(configHome()).object(QString::fromLatin1(key), DesktopScriptRunner::systemDockDomain);
    }
    bool systemDockHidden() const { return systemDockValue("autohide-delay") == QVariant(1000.0); }
    // Waits until the system Dock is hidden and the dock has noted so in its own settings: the two
    // domains are two files, written one after the other.
    bool waitForSystemDockHiddenAndNoted()
    {
        return QTest::qWaitFor(
            [this] { return systemDockHidden() && onDisk(configHome()).boolValue(SystemDock::savedKey); },
            10000);
    }

    void startOrvik(const QStringList& arguments = {}, const QString& program = orvikBinary,
                    const QStringList& programArguments = {})
    {
        m_orvik.setProcessChannelMode(m_captureErrors ? QProcess::SeparateChannels
                                                      : QProcess::ForwardedErrorChannel);
        m_orvik.start(program, programArguments + arguments);
        ASSERT_TRUE(m_orvik.waitForStarted(5000));
    }

    // Waits until the dock (of the lock's holder, when the program was started through another
    // one) shows its window.
    bool waitForDock()
    {
        return QTest::qWaitFor(
            [this] {
                const qint64 pid = lockHolder();
                return pid > 0 && hasDockWindow(pid);
            },
            30000);
    }

    // Waits until the dock's GUI thread has slept in its event loop for half a second: its start is
    // through. A termination signal that a GUI thread busy for 3 s does not take ends the dock by
    // the signal, which the tests of a normal end must not meet on a loaded machine.
    bool waitForIdle(qint64 pid = lockHolder())
    {
        if (pid <= 0)
            return false;
        QElapsedTimer asleep;
        return QTest::qWaitFor(
            [&] {
                if (threadState(pid) != 'S')
                    asleep.invalidate();
                else if (!asleep.isValid())
                    asleep.start();
                return asleep.isValid() && asleep.elapsed() >= 500;
            },
            30000);
    }

    bool waitForFinish()
    {
        return m_orvik.waitForFinished(20000) && m_orvik.exitStatus() == QProcess::NormalExit &&
               m_orvik.exitCode() == 0;
    }

    // The dock started with this environment added to the test's own.
    void setEnvironment(const QList<QPair<QString, QString>>& variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        m_orvik.setProcessEnvironment(environment);
    }

    // What the dock printed on standard error since the last call (with m_captureErrors).
    QByteArray newErrors() { return m_orvik.readAllStandardError(); }

    // The dock's settings as they are on disk under `configHome`.
    static std::optional<DockSettings> storedSettings(const QString& configHome)
    {
        return DockStore::mergeStoredSettings(
            QJsonDocument::fromJson(onDisk(configHome).data(DockStore::settingsKey)).object());
    }

    // A launcher in the user's applications named `name` whose Icon= is `icon`, pinned to the dock.
    void pinLauncher(const QString& name, const QString& icon)
    {
        const QString launcher = writeFile(QStringLiteral(".local/share/applications/%1.desktop").arg(name),
                                           "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                                               "\nExec=true\nIcon=" + icon.toUtf8() + "\n");
        store().addApps({QUrl::fromLocalFile(launcher)});
        defaults().flush();
    }
    // The same with the theme icon `name`, found in the user's hicolor folder `folder` as `file`.
    void pinLauncherWithThemeIcon(const QString& name, const QString& folder, const QString& file,
                                  const QByteArray& picture)
    {
        writeFile(QStringLiteral(".local/share/icons/hicolor/%1/apps/%2").arg(folder, file), picture);
        pinLauncher(name, name);
    }

    QProcess m_orvik;
    // Standard error is read by the test instead of passed on.
    bool m_captureErrors = false;
};

// Icons that are costly to draw (an interlaced PNG of 8000 by 8000 pixels, 250 KB on disk; an SVG
// of 40,000 paths; one of translucent layers that takes seconds; one path of 740,000 segments
// dashed every 0.01, as a theme icon and as an Icon= path, and a progressive JPEG of 10,000 by
// 10,000 pixels, each of which took gigabytes or hundreds of megabytes) or broken never hold the
// GUI thread: it answers the window manager's pings from the moment the dock is on screen, the
// dock's memory stays within a bound, and nothing is printed of what the pictures' decoders say.
TEST_F(OrvikProgramIntegrationTest, CostlyIconsNeverHoldTheGuiThread)
{
    const QByteArray dashed = test::dashedPathSvg(740'000);
    pinLauncherWithThemeIcon(QStringLiteral("orvik-test-dashed"), QStringLiteral("scalable"),
                             QStringLiteral("orvik-test-dashed.svg"), dashed);
    pinLauncher(QStringLiteral("orvik-test-dashed-path"),
                writeFile(QStringLiteral("Pictures/dashed.svg"), dashed));
    pinLauncher(QStringLiteral("orvik-test-progressive"),
                writeFile(QStringLiteral("Pictures/progressive.jpg"), test::progressiveJpeg(10'000, 10'000)));
    pinLauncherWithThemeIcon(QStringLiteral("orvik-test-interlaced"), QStringLiteral("48x48"),
                             QStringLiteral("orvik-test-interlaced.png"), test::solidPng(8000, 8000, true));
    pinLauncherWithThemeIcon(QStringLiteral("orvik-test-paths"), QStringLiteral("scalable"),
                             QStringLiteral("orvik-test-paths.svg"), test::manyPathsSvg(40000));
    pinLauncherWithThemeIcon(QStringLiteral("orvik-test-cut"), QStringLiteral("48x48"),
                             QStringLiteral("orvik-test-cut.png"), test::solidPng(48, 48, false).chopped(30));
    pinLauncher(QStringLiteral("orvik-test-layers"),
                writeFile(QStringLiteral("Pictures/layers.svg"), test::layeredSvg(4000)));
    pinLauncher(
        QStringLiteral("orvik-test-undefined"),
        writeFile(QStringLiteral("Pictures/undefined.svg"),
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                  "width='48' height='48'><use xlink:href='#nowhere'/><rect width='48' height='48' "
                  "fill='url(#nothing)'/></svg>"));
    m_captureErrors = true;
    startOrvik();
    const qint64 pid = m_orvik.processId();
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = dockWindow(pid)).isEmpty(); }, 30000));
    test::GuiPing ping;
    ASSERT_TRUE(ping.isConnected());
    const qint64 longestMs = ping.longestWaitMs(window.toUInt(), 8000);
    const qint64 peakMiB = memoryMiB(pid, "VmHWM");
    std::printf("costly icons: longest wait for a ping %lld ms, peak memory %lld MiB\n",
                static_cast<long long>(longestMs), static_cast<long long>(peakMiB));
    RecordProperty("longestPingMs", int(longestMs));
    RecordProperty("peakMiB", int(peakMiB));
    EXPECT_GE(longestMs, 0);
    // A picture decoded on the GUI thread would hold it until its decoding gives up (3 s); the
    // sanitized dock, drawing its first frames on a machine of two cores busy with other tests,
    // answers within about a second.
    EXPECT_LE(longestMs, 2000);
    // The sanitized program, its own bookkeeping included.
    EXPECT_GT(peakMiB, 0);
    EXPECT_LT(peakMiB, 1024);
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
    EXPECT_EQ(newErrors().toStdString(), "");
}

// A termination signal that comes while SVG icons are being drawn (one of 40,000 paths, 3 MB, and
// one whose drawing takes seconds) ends the dock normally, with nothing said: the optimised
// program draws them from 0.1 to 0.4 s after it is on screen, a sanitized one later.
TEST_F(OrvikProgramIntegrationTest, ATerminationSignalWhileAnIconIsDrawnEndsWithStatusZero)
{
    pinLauncher(QStringLiteral("orvik-test-paths"),
                writeFile(QStringLiteral("Pictures/paths.svg"), test::manyPathsSvg(40000)));
    pinLauncher(QStringLiteral("orvik-test-layers"),
                writeFile(QStringLiteral("Pictures/layers.svg"), test::layeredSvg(4000)));
    m_captureErrors = true;
    for (const int delayMs : {100, 300, 700, 1200, 1800}) {
        startOrvik();
        const qint64 pid = m_orvik.processId();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasDockWindow(pid); }, 30000));
        QTest::qWait(delayMs);
        m_orvik.terminate();
        ASSERT_TRUE(m_orvik.waitForFinished(20000));
        EXPECT_EQ(m_orvik.exitStatus(), QProcess::NormalExit) << delayMs << " ms";
        EXPECT_EQ(m_orvik.exitCode(), 0) << delayMs << " ms";
        EXPECT_EQ(newErrors().toStdString(), "") << delayMs << " ms";
    }
}

TEST_F(OrvikProgramIntegrationTest, ShowsTheDockAndKeepsTheFirstStartStateThroughATerminationSignal)
{
    startOrvik();
    EXPECT_TRUE(waitForDock()) << "no dock window appeared";
    EXPECT_TRUE(waitForIdle());

    // SIGTERM must end the program through its event loop, writing what it holds.
    m_orvik.terminate();
    ASSERT_TRUE(waitForFinish());

    const QString file = configHome() + QStringLiteral("/orvik/orvik.cbor");
    ASSERT_TRUE(QFile::exists(file));
    platform::Defaults saved = onDisk(configHome());
    EXPECT_TRUE(saved.boolValue(DockStore::halvoMigrationKey));
    const QJsonArray items = QJsonDocument::fromJson(saved.data(DockStore::itemsKey)).array();
    EXPECT_FALSE(items.isEmpty()) << "the first-start items were not saved";
    EXPECT_TRUE(saved.contains(DockStore::settingsKey));
}

// The options, and every way of having no display, end at once with a message and a status,
// never with Qt's abort, and before anything is stored.
TEST_F(OrvikProgramIntegrationTest, AnswersItsOptionsAndSaysWhyWithoutADisplay)
{
    const struct {
        const char* name;
        QStringList arguments;
        QStringList unset;
        QList<QPair<QString, QString>> set;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {"help", {"--help"}, {"DISPLAY"}, {}, 0, "Usage: orvik [options]", ""},
        {"version", {"--version"}, {"DISPLAY"}, {}, 0, "orvik " ORVIK_VERSION "\n", ""},
        {"unknown option", {"--bogus"}, {}, {}, 2, "", "Unknown option"},
        {"stray argument", {"start"}, {}, {}, 2, "", "Unexpected argument: start"},
        {"no display", {}, {"DISPLAY", "WAYLAND_DISPLAY"}, {}, 1, "", "no X11 display"},
        {"Wayland without XWayland",
         {},
         {"DISPLAY"},
         {{"WAYLAND_DISPLAY", "wayland-7"}},
         1,
         "",
         "no XWayland"},
        {"a display that is not there", {}, {}, {{"DISPLAY", ":4711"}}, 1, "", "cannot open the X11 display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : c.unset)
            environment.remove(name);
        for (const auto& [name, value] : c.set)
            environment.insert(name, value);
        const Finished finished = runToEnd(c.arguments, environment);
        EXPECT_EQ(finished.status, QProcess::NormalExit);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_TRUE(finished.out.contains(c.out)) << finished.out.constData();
        EXPECT_TRUE(finished.err.contains(c.err)) << finished.err.constData();
        if (c.exitCode == 2) {
            EXPECT_TRUE(finished.err.contains("Usage: orvik")) << finished.err.constData();
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(finished.err.count('\n'), 1) << finished.err.constData();
        }
    }
    EXPECT_FALSE(QDir(configHome() + QStringLiteral("/orvik")).exists()) << "something was stored";
}

TEST_F(OrvikProgramIntegrationTest, RunsThroughXWaylandInAWaylandSession)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    m_orvik.setProcessEnvironment(environment);
    startOrvik();
    EXPECT_TRUE(waitForDock());
    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
}

TEST_F(OrvikProgramIntegrationTest, ASecondStartLeavesTheFirstDockAloneAndCanOpenItsSettings)
{
    startOrvik();
    ASSERT_TRUE(waitForDock());

    // Started from another home, so anything it stored would show.
    QTemporaryDir otherHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), otherHome.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), otherHome.path() + QStringLiteral("/.config"));
    const Finished second = runToEnd({}, environment);
    EXPECT_EQ(second.status, QProcess::NormalExit);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("already running for this user")) << second.err.constData();
    EXPECT_TRUE(second.err.contains(QByteArray::number(m_orvik.processId())));
    // Where the running dock is, and what two docks of one user would share.
    EXPECT_TRUE(second.err.contains("on display " + qgetenv("DISPLAY"))) << second.err.constData();
    EXPECT_TRUE(second.err.contains("the same settings")) << second.err.constData();
    EXPECT_TRUE(QDir(otherHome.path()).isEmpty()) << "the second start stored something";

    const Finished settings = runToEnd({QStringLiteral("--settings")}, environment);
    EXPECT_EQ(settings.status, QProcess::NormalExit);
    EXPECT_EQ(settings.exitCode, 0) << settings.err.constData();
    EXPECT_TRUE(QDir(otherHome.path()).isEmpty());
    EXPECT_EQ(m_orvik.state(), QProcess::Running);

    // A dock killed outright leaves no lock behind.
    m_orvik.kill();
    m_orvik.waitForFinished(5000);
    startOrvik();
    EXPECT_TRUE(waitForDock());
    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
}

// A second start whose lock lies in another folder than the running dock's (its runtime folder
// unset, or open to others) finds the dock by its bus name: on the same display and bus it leaves
// the dock alone, or asks it for its settings window.
TEST_F(OrvikProgramIntegrationTest, ASecondStartFindsTheDockByItsBusNameWhateverItsLockFolder)
{
    m_captureErrors = true;
    startOrvik();
    ASSERT_TRUE(waitForDock());
    QTemporaryDir openRuntime;
    ASSERT_TRUE(QFile::setPermissions(openRuntime.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther));
    const struct {
        const char* name;
        std::optional<QString> runtimeFolder;
    } cases[] = {
        {"no runtime folder", std::nullopt},
        {"a runtime folder open to others", openRuntime.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (c.runtimeFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *c.runtimeFolder);
        const Finished second = runToEnd({}, environment);
        EXPECT_EQ(second.status, QProcess::NormalExit);
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_TRUE(second.err.contains("orvik: a dock is already running for this user (process " +
                                        QByteArray::number(m_orvik.processId()) + "); one runs at a time"))
            << second.err.constData();
        const Finished settings = runToEnd({QStringLiteral("--settings")}, environment);
        EXPECT_EQ(settings.status, QProcess::NormalExit);
        EXPECT_EQ(settings.exitCode, 0) << settings.err.constData();
        EXPECT_EQ(m_orvik.state(), QProcess::Running);
    }
    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
    EXPECT_EQ(newErrors(), QByteArray());
}

// Two starts at once, one keeping its lock in the runtime folder and one without a runtime
// folder, the second at moments before and after the first takes its bus name: one dock runs
// on, and the other names it and leaves it alone.
TEST_F(OrvikProgramIntegrationTest, OfTwoDocksStartedAtOnceWithDifferentLockFoldersOneRuns)
{
    QProcessEnvironment withoutRuntimeFolder = QProcessEnvironment::systemEnvironment();
    withoutRuntimeFolder.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const int delayMs : {0, 150, 400, 1000}) {
        SCOPED_TRACE(delayMs);
        m_captureErrors = true;
        startOrvik();
        QTest::qWait(delayMs);
        QProcess second;
        second.setProcessEnvironment(withoutRuntimeFolder);
        second.start(orvikBinary, {});
        ASSERT_TRUE(second.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_orvik.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; },
            60000));
        QProcess& loser = m_orvik.state() == QProcess::NotRunning ? m_orvik : second;
        QProcess& winner = &loser == &m_orvik ? second : m_orvik;
        loser.waitForFinished(5000);
        EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(loser.exitCode(), 1);
        const QByteArray said = loser.readAllStandardError();
        EXPECT_TRUE(said.contains("a dock is already running for this user")) << said.constData();
        EXPECT_TRUE(said.contains("(process " + QByteArray::number(winner.processId()) + ")"))
            << said.constData();
        ASSERT_TRUE(waitForIdle(winner.processId()));
        EXPECT_TRUE(hasDockWindow(winner.processId()));
        EXPECT_EQ(winner.state(), QProcess::Running);
        winner.terminate();
        EXPECT_TRUE(winner.waitForFinished(20000));
        EXPECT_EQ(winner.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(winner.exitCode(), 0);
    }
}

class TerminationSignalTest : public OrvikProgramIntegrationTest,
                              public ::testing::WithParamInterface<int> {};

// However the program is asked to end, the system Dock it hid comes back and what it changed
// last is on disk.
TEST_P(TerminationSignalTest, GivesTheSystemDockBackAndWritesTheLastChange)
{
    seed(true, false, 0.5);
    startOrvik();
    ASSERT_TRUE(waitForDock());
    ASSERT_TRUE(waitForSystemDockHiddenAndNoted());

    ::kill(static_cast<pid_t>(m_orvik.processId()), GetParam());
    ASSERT_TRUE(waitForFinish());

    EXPECT_EQ(systemDockValue("autohide"), QVariant(false));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    const platform::Defaults saved = onDisk(configHome());
    for (const QString& key : {SystemDock::savedKey, SystemDock::autohideKey, SystemDock::originalDelayKey,
                               SystemDock::originalDelayRecordedKey})
        EXPECT_FALSE(saved.contains(key)) << qPrintable(key);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

// Something that is no settings file where the settings file should be never holds up the
// start (opening a FIFO would wait for a writer for ever, reading /dev/zero would fill the
// memory) and is never replaced: the dock runs with its defaults and says why once.
TEST_F(OrvikProgramIntegrationTest, StartsBesideAFifoOrADeviceWhereTheSettingsFileShouldBe)
{
    const QString file = configHome() + QStringLiteral("/orvik/orvik.cbor");
    const struct {
        const char* name;
        std::function<bool()> make;
        const char* said;
    } cases[] = {
        {"a FIFO", [&file] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         "a FIFO, not a regular file"},
        {"a link to /dev/zero", [&file] { return QFile::link(QStringLiteral("/dev/zero"), file); },
         "a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        ASSERT_TRUE(c.make());
        m_orvik.setProcessChannelMode(QProcess::SeparateChannels);
        m_orvik.start(orvikBinary, {});
        ASSERT_TRUE(m_orvik.waitForStarted(5000));
        EXPECT_TRUE(waitForDock()) << "no dock window appeared";
        EXPECT_TRUE(waitForIdle());
        m_orvik.terminate();
        EXPECT_TRUE(waitForFinish());
        const QByteArray said = m_orvik.readAllStandardError();
        EXPECT_EQ(said.count(c.said), 1) << said.constData();
        // Still what it was, not replaced by a settings file.
        if (std::strcmp(c.name, "a FIFO") == 0) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        } else {
            EXPECT_EQ(QFileInfo(file).symLinkTarget(), QStringLiteral("/dev/zero"));
        }
    }
}

// A GUI thread held by a hang, here stopped with ptrace, which holds that one thread and leaves
// the others running: SIGTERM still ends the dock within a few seconds, and the system Dock it
// hid is given back by the signals' own thread.
TEST_F(OrvikProgramIntegrationTest, ATerminationSignalEndsADockWhoseGuiThreadIsStuck)
{
    seed(true, false, 0.5);
    startOrvik();
    ASSERT_TRUE(waitForDock());
    ASSERT_TRUE(waitForSystemDockHiddenAndNoted());

    const auto pid = static_cast<pid_t>(m_orvik.processId());
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0)
        GTEST_SKIP() << "the GUI thread cannot be held here: " << std::strerror(errno);
    ASSERT_EQ(::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr), 0) << std::strerror(errno);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, __WALL), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the GUI thread did not stop";

    QElapsedTimer clock;
    clock.start();
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(m_orvik.waitForFinished(20000)) << "SIGTERM did not end a dock whose GUI thread is stuck";
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 3000) << "the GUI thread was not given its time";
    EXPECT_LT(took, 15000);
    EXPECT_EQ(m_orvik.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(m_orvik.exitCode(), SIGTERM);

    EXPECT_EQ(systemDockValue("autohide"), QVariant(false));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
}

// The tray menu as a StatusNotifier host sees it, and "Quit" chosen through it.
TEST_F(OrvikProgramIntegrationTest, TheTrayMenuReachesTheHostAndQuitsThroughIt)
{
    seed(true, true, 0.5);
    TrayHost host;
    ASSERT_TRUE(host.start()) << "the test tray host did not start";
    startOrvik();
    const QByteArray registered = host.readLine(30000);
    ASSERT_TRUE(registered.startsWith("registered ")) << registered.constData();
    ASSERT_TRUE(QTest::qWaitFor([this] { return systemDockHidden(); }, 10000));

    const QJsonObject menu = host.layout();
    EXPECT_EQ(visibleEntries(menu),
              (QStringList{"Settings…", "-", "Position", "Auto-Hide", "-", "Restore System Dock", "Quit"}));
    const QJsonObject position = entryLabelled(menu, QStringLiteral("Position"));
    EXPECT_EQ(visibleEntries(position), (QStringList{"Bottom", "Left", "Right"}));
    EXPECT_EQ(entryLabelled(position, QStringLiteral("Bottom")).value(QStringLiteral("toggle-state")).toInt(),
              1);
    EXPECT_EQ(entryLabelled(position, QStringLiteral("Left")).value(QStringLiteral("toggle-state")).toInt(),
              0);
    EXPECT_EQ(entryLabelled(menu, QStringLiteral("Auto-Hide")).value(QStringLiteral("toggle-state")).toInt(),
              0);
    EXPECT_EQ(entriesWithShortcuts(menu), QStringList());
    EXPECT_TRUE(entryLabelled(menu, QStringLiteral("Restore System Dock"))
                    .value(QStringLiteral("enabled"))
                    .toBool(true));
    // Nothing tells the host's colours here: the icon reads on a dark host and on a light one.
    const QImage icon = host.icon();
    ASSERT_FALSE(icon.isNull());
    for (const QColor& background : {QColor(Qt::black), QColor(Qt::white)})
        EXPECT_GE(test::symbolContrast(test::over(icon, background), background), 4.5)
            << background.name().toStdString();

    // A choice made in the menu, and quitting right after it.
    EXPECT_EQ(host.command("click Left"), "clicked");
    EXPECT_TRUE(QTest::qWaitFor(
        [&host] {
            return entryLabelled(host.layout(), QStringLiteral("Left"))
                       .value(QStringLiteral("toggle-state"))
                       .toInt() == 1;
        },
        10000));
    EXPECT_EQ(host.command("click Quit"), "clicked");
    ASSERT_TRUE(waitForFinish());

    EXPECT_EQ(systemDockValue("autohide"), QVariant(true));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    platform::Defaults saved = onDisk(configHome());
    EXPECT_FALSE(saved.contains(SystemDock::savedKey));
    const auto settings =
        DockStore::mergeStoredSettings(QJsonDocument::fromJson(saved.data(DockStore::settingsKey)).object());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->position, DockPosition::left);
}

// The system Dock's tools are only ever played: under strace, hiding, settings changes and
// giving the Dock back run no "killall" and no "defaults".
TEST_F(OrvikProgramIntegrationTest, NeverRunsTheSystemDockTools)
{
    seed(true, true, 0.5);
    TrayHost host;
    ASSERT_TRUE(host.start());
    const QString trace = homePath() + QStringLiteral("/execve.trace");
    startOrvik({}, QStringLiteral("strace"),
               {QStringLiteral("-f"), QStringLiteral("--seccomp-bpf"), QStringLiteral("-qq"),
                QStringLiteral("-e"), QStringLiteral("trace=execve"), QStringLiteral("-o"), trace,
                orvikBinary});
    ASSERT_TRUE(host.readLine(60000).startsWith("registered "));
    ASSERT_TRUE(QTest::qWaitFor([this] { return systemDockHidden(); }, 15000));

    EXPECT_EQ(host.command("click Auto-Hide"), "clicked");
    EXPECT_EQ(host.command("click Right"), "clicked");
    EXPECT_EQ(host.command("click Quit"), "clicked");
    ASSERT_TRUE(waitForFinish());

    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int executions = 0;
    for (const QByteArray& line : lines) {
        if (!line.contains("execve("))
            continue;
        ++executions;
        EXPECT_FALSE(line.contains("killall")) << line.constData();
        EXPECT_FALSE(line.contains("/defaults")) << line.constData();
    }
    EXPECT_GE(executions, 1) << "strace saw nothing";
    EXPECT_EQ(systemDockValue("autohide"), QVariant(true));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    EXPECT_FALSE(onDisk(configHome()).contains(SystemDock::savedKey));
}

TEST_F(OrvikProgramIntegrationTest, SwitchingTheDesktopSwitchesToItsLinkedProfile)
{
    ASSERT_TRUE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")}) ==
                0);
    desktops.setCurrent(2);
    store().createProfile(QStringLiteral("Work"), QStringLiteral("briefcase"), false);
    const QUuid work = *store().activeProfileID();
    store().assignCurrentSpace(work);
    store().activateProfile(store().profiles().constFirst().id);
    store().setAutoSwitchProfilesBySpace(true);
    defaults().flush();

    startOrvik();
    ASSERT_TRUE(waitForDock());
    const auto activeProfile = [this] {
        return QUuid::fromString(onDisk(configHome()).string(DockStore::activeProfileKey));
    };
    EXPECT_NE(activeProfile(), work);

    ASSERT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeProfile() == work; }, 10000));

    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")});
}

// The X server killed right after a change, before the change's save: Qt ends the process at
// once on its own, so the dock writes what it has not saved and gives the system Dock back first,
// then ends with one line and status 1.
TEST_F(OrvikProgramIntegrationTest, TheXServerGoingAwaySavesTheLastChangeAndGivesTheSystemDockBack)
{
    seed(true, false, 0.5);
    XvfbServer display;
    ASSERT_TRUE(display.start(false));
    TrayHost host;
    ASSERT_TRUE(host.start());
    setEnvironment({{QStringLiteral("DISPLAY"), QString::fromLatin1(display.display())}});
    m_captureErrors = true;
    startOrvik();
    ASSERT_TRUE(host.readLine(30000).startsWith("registered "));
    ASSERT_TRUE(waitForSystemDockHiddenAndNoted());
    ASSERT_TRUE(waitForIdle());

    EXPECT_EQ(host.command("click Auto-Hide"), "clicked");
    ::kill(display.serverProcessId(), SIGKILL);
    ASSERT_TRUE(m_orvik.waitForFinished(20000));
    EXPECT_EQ(m_orvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_orvik.exitCode(), 1);
    EXPECT_EQ(newErrors().toStdString(), ("orvik: the connection to the X11 display \"" + display.display() +
                                          "\" broke; the settings were saved and the system Dock's settings "
                                          "given back; the dock stops now\n")
                                             .toStdString());

    const std::optional<DockSettings> settings = storedSettings(configHome());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->autoHide) << "the last change was lost";
    EXPECT_EQ(systemDockValue("autohide"), QVariant(false));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    EXPECT_FALSE(onDisk(configHome()).contains(SystemDock::savedKey));
}

// A run killed outright leaves the system Dock hidden. The next start gives it back, as the
// killed run had found it, when its settings no longer ask to hide it.
TEST_F(OrvikProgramIntegrationTest, TheNextStartGivesBackWhatAKilledRunLeftHidden)
{
    seed(true, false, 0.5);
    startOrvik();
    ASSERT_TRUE(waitForDock());
    ASSERT_TRUE(waitForSystemDockHiddenAndNoted());
    m_orvik.kill();
    ASSERT_TRUE(m_orvik.waitForFinished(5000));
    ASSERT_TRUE(systemDockHidden());

    // The change of the setting that the killed run did not save.
    {
        platform::Defaults stored = onDisk(configHome());
        std::optional<DockSettings> settings = storedSettings(configHome());
        ASSERT_TRUE(settings);
        settings->hideSystemDock = false;
        stored.set(DockStore::settingsKey, QJsonDocument(settings->toJson()).toJson(QJsonDocument::Compact));
    }
    startOrvik();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !systemDockHidden() && !onDisk(configHome()).contains(SystemDock::savedKey); },
        30000));
    EXPECT_EQ(systemDockValue("autohide"), QVariant(false));
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
}

// A change made while the settings folder's disk is full is kept and saved on its own once the
// disk has room again; one that still cannot be saved when the dock ends is said, and the exit
// status says so.
TEST_F(OrvikProgramIntegrationTest, AChangeKeptForAFullDiskIsSavedWhenSpaceReturnsOrSaidAtTheEnd)
{
    if (const QString why = FullFileSystem::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    defaults().flush();
    const QString config = homePath() + QStringLiteral("/full-config");
    FullFileSystem disk(config + QStringLiteral("/orvik"), 0);
    ASSERT_TRUE(disk.mount());
    TrayHost host;
    ASSERT_TRUE(host.start());
    setEnvironment({{QStringLiteral("XDG_CONFIG_HOME"), config}});
    m_captureErrors = true;
    startOrvik();
    ASSERT_TRUE(host.readLine(30000).startsWith("registered "));
    ASSERT_TRUE(waitForIdle());
    const auto autoHideSaved = [&config] {
        const std::optional<DockSettings> settings = storedSettings(config);
        return settings && settings->autoHide;
    };
    ASSERT_TRUE(storedSettings(config)) << "the first start was not saved";
    ASSERT_FALSE(autoHideSaved());

    disk.fill();
    EXPECT_EQ(host.command("click Auto-Hide"), "clicked");
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += newErrors();
            return said.contains("(No space left on device): changes are kept until they can be saved");
        },
        10000))
        << said.constData();
    QTest::qWait(500);
    EXPECT_FALSE(autoHideSaved());
    disk.free();
    EXPECT_TRUE(QTest::qWaitFor(autoHideSaved, 10000)) << "not saved once the disk had room again";

    disk.fill();
    EXPECT_EQ(host.command("click Auto-Hide"), "clicked");
    m_orvik.terminate();
    ASSERT_TRUE(m_orvik.waitForFinished(20000));
    EXPECT_EQ(m_orvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_orvik.exitCode(), 1);
    said += newErrors();
    EXPECT_EQ(said.count("before the program ends: the changes not saved by now are lost"), 1)
        << said.constData();
    EXPECT_TRUE(autoHideSaved()) << "the last saved file was not kept whole";
}

// The session bus killed under the dock: the dock runs on without it, says so in one line, and
// neither waits nor spins on the dead bus; it still ends as asked, giving the system Dock back.
TEST_F(OrvikProgramIntegrationTest, TheSessionBusGoingAwayLeavesTheDockRunningAndSaysSo)
{
    seed(true, false, 0.5);
    DbusSession bus;
    ASSERT_TRUE(bus.start());
    setEnvironment({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.address())}});
    m_captureErrors = true;
    startOrvik();
    ASSERT_TRUE(waitForDock());
    {
        // The dock's name is on its bus (taken before its first frame; what waits for that frame
        // has started once the dock rests, below).
        const QString name = QStringLiteral("orvik-test-bus");
        const QDBusConnection watcher =
            QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), name);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return watcher.interface()
                    ->isServiceRegistered(platform::DockBusService::serviceName)
                    .value();
            },
            30000));
        QDBusConnection::disconnectFromBus(name);
    }
    ASSERT_TRUE(waitForSystemDockHiddenAndNoted());
    ASSERT_TRUE(waitForIdle());

    ::kill(bus.daemonProcessId(), SIGKILL);
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += newErrors();
            return said.contains('\n');
        },
        10000));
    const auto pid = m_orvik.processId();
    const auto cpuTicks = [pid] {
        const QList<QByteArray> fields = statFields(pid);
        return fields.size() > 14 ? fields.at(13).toLongLong() + fields.at(14).toLongLong() : -1;
    };
    QTest::qWait(3000);
    const qint64 before = cpuTicks();
    QTest::qWait(2000);
    const qint64 spent = cpuTicks() - before;
    ASSERT_EQ(m_orvik.state(), QProcess::Running) << "the dock ended with the bus";
    EXPECT_LT(spent, ::sysconf(_SC_CLK_TCK) / 2) << "busy on the dead bus: " << spent << " ticks in 2 s";
    said += newErrors();
    EXPECT_EQ(
        said.toStdString(),
        "orvik: the session bus went away; the dock runs on without its tray icon, badges, now playing, "
        "notifications and \"orvik --settings\"\n");

    m_orvik.terminate();
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(systemDockValue("autohide-delay"), QVariant(0.5));
    EXPECT_FALSE(onDisk(configHome()).contains(SystemDock::savedKey));
}

// A request to open the settings window that a stopped dock cannot take in time: the message
// says the window opens when the dock answers, and it does.
TEST_F(OrvikProgramIntegrationTest, ASettingsRequestToAStoppedDockOpensTheWindowWhenItAnswers)
{
    startOrvik();
    ASSERT_TRUE(waitForDock());
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(platform::DockBusService::serviceName)
                .value();
        },
        30000));
    ASSERT_TRUE(waitForIdle());
    const auto pid = static_cast<pid_t>(m_orvik.processId());
    const auto settingsWindowShown = [pid] {
        return !run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                     QStringLiteral("^Orvik Settings$")})
                    .trimmed()
                    .isEmpty();
    };
    ASSERT_FALSE(settingsWindowShown());

    ::kill(pid, SIGSTOP);
    const Finished request =
        runToEnd({QStringLiteral("--settings")}, QProcessEnvironment::systemEnvironment());
    ::kill(pid, SIGCONT);
    EXPECT_EQ(request.status, QProcess::NormalExit);
    EXPECT_EQ(request.exitCode, 1);
    EXPECT_EQ(
        request.err.toStdString(),
        "orvik: the running dock has not answered within 5 s; its settings window opens when it does\n");
    EXPECT_TRUE(QTest::qWaitFor(settingsWindowShown, 20000));
    EXPECT_TRUE(waitForIdle());
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
}

// A tile dragged off the dock, held there and brought back while the dock is held still with
// SIGSTOP for a few hundred milliseconds at a time, as a loaded machine holds it: the moves come
// in bursts, late. No tile is blown up over the dock's window (which, without a compositor, is
// cut to what it draws, so the root shows beside the plate), the window stays on the screen, the
// dock stays small and answers, and it prints nothing.
TEST_F(OrvikProgramIntegrationTest, ATileDraggedOffAndBackWhileTheDockIsHeldStillStaysInItsBounds)
{
    const QColor root(0x5a, 0x7a, 0x9a);
    ASSERT_EQ(runProgram(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), root.name()}), 0);
    QList<DockItem> items;
    for (const char* name : {"one", "two", "three", "four", "five"}) {
        items << DockItem::make(DockItem::Kind::app(writeFile(
            QStringLiteral(".local/share/applications/orvik-test-%1.desktop").arg(QLatin1String(name)),
            QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n")));
    }
    store().setItems(items);
    store().mutateSettings([](DockSettings& settings) {
        settings.magnification = true;
        settings.magnificationScale = 2;
    });
    defaults().flush();
    m_captureErrors = true;
    startOrvik();
    ASSERT_TRUE(waitForDock());
    ASSERT_TRUE(waitForIdle());
    const auto pid = static_cast<pid_t>(m_orvik.processId());
    const QString window = dockWindow(pid);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect panel = windowGeometry(window);
    ASSERT_TRUE(screen.contains(panel))
        << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    const DockSettings settings = store().settings();
    // The middle tile, and the row the plate stands on.
    const int rowY = panel.bottom() - static_cast<int>(settings.bottomOffset + settings.padding + 4);
    const QPoint tile(panel.center().x(),
                      panel.bottom() -
                          static_cast<int>(settings.bottomOffset + settings.padding + settings.iconSize / 2));
    const QPoint neighbour = tile + QPoint(static_cast<int>(settings.iconSize + settings.spacing), 0);
    // Beside the plate, the dock's window shows the root: no tile there, nor a black box.
    const auto rootBesideThePlate = [&] {
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, panel.left(), rowY, panel.width(), 1).toImage();
        return shot.pixelColor(3, 0) == root && shot.pixelColor(shot.width() - 4, 0) == root;
    };
    ASSERT_TRUE(QTest::qWaitFor(rootBesideThePlate, 5000));
    const qint64 restingMegabytes = memoryMiB(pid, "VmRSS");

    const auto glide = [](const QPoint& from, const QPoint& to) {
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(movePointer(from + (to - from) * i / 6));
    };
    const auto heldStill = [pid](const std::function<void()>& meanwhile) {
        ::kill(pid, SIGSTOP);
        meanwhile();
        QTest::qWait(300);
        ::kill(pid, SIGCONT);
    };
    // Off the dock's removal distance but still over its window, and a little aside: there the
    // dock follows the pointer in short steps while the tile counts as off the dock.
    const QPoint band(neighbour.x() + 9, panel.top() + 12);
    const QPoint off = tile - QPoint(0, 270);
    ASSERT_TRUE(movePointer(tile));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    glide(tile, tile - QPoint(0, 135));
    heldStill([&] { glide(tile - QPoint(0, 135), off); });
    // The lifted icon is up.
    EXPECT_TRUE(QTest::qWaitFor(
        [pid] {
            return !run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Orvik Drag$")})
                        .trimmed()
                        .isEmpty();
        },
        3000));
    glide(off, neighbour);
    // Off the dock and back onto it, each move made while the dock is held: it meets the
    // move late, in the turn of the frame that follows the pointer there.
    for (int crossing = 0; crossing < 3; ++crossing) {
        QTest::qWait(100);
        EXPECT_TRUE(rootBesideThePlate()) << "back on the dock";
        heldStill([&] { ASSERT_TRUE(movePointer(band)); });
        QTest::qWait(100);
        heldStill([&] { ASSERT_TRUE(movePointer(neighbour)); });
    }
    QTest::qWait(100);
    heldStill([&] { ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")})); });
    QTest::qWait(250);
    ASSERT_TRUE(movePointer(QPoint(screen.center().x(), screen.top() + 100)));

    EXPECT_TRUE(waitForIdle(pid)) << "the dock is still busy";
    EXPECT_TRUE(QTest::qWaitFor(rootBesideThePlate, 5000));
    EXPECT_EQ(windowGeometry(window), panel);
    EXPECT_LT(memoryMiB(pid, "VmRSS"), restingMegabytes + 200)
        << "from " << restingMegabytes << " MB at rest";
    const Finished settingsRequest =
        runToEnd({QStringLiteral("--settings")}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(settingsRequest.exitCode, 0) << settingsRequest.err.constData();
    EXPECT_EQ(newErrors().toStdString(), "");
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());
    // Every tile was brought back: none was removed.
    EXPECT_EQ(QJsonDocument::fromJson(onDisk(configHome()).data(DockStore::itemsKey)).array().size(), 5);
}

// Relative XDG folders are invalid under their rules: the dock started with them from any folder
// keeps its settings in the default place and writes nothing where it was started.
TEST_F(OrvikProgramIntegrationTest, RelativeXdgFoldersAreIgnored)
{
    QTemporaryDir startedIn;
    setEnvironment({{QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relcfg")},
                    {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("reldata")},
                    {QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("relcache")},
                    {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("relrun")},
                    {QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("reldirs:/usr/local/share:/usr/share")},
                    {QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("relxdg")}});
    m_orvik.setWorkingDirectory(startedIn.path());
    m_captureErrors = true;
    startOrvik();
    const qint64 pid = m_orvik.processId();
    ASSERT_TRUE(QTest::qWaitFor([pid] { return hasDockWindow(pid); }, 30000));
    EXPECT_TRUE(waitForIdle(pid));
    m_orvik.terminate();
    EXPECT_TRUE(waitForFinish());

    EXPECT_EQ(QDir(startedIn.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(storedSettings(homePath() + QStringLiteral("/.config")));
    // Without a runtime folder of the login's, Qt's own stands in, which Qt says once.
    const QList<QByteArray> said = newErrors().split('\n');
    for (const QByteArray& line : said)
        EXPECT_TRUE(line.isEmpty() || line.contains("XDG_RUNTIME_DIR not set")) << line.constData();
    EXPECT_LE(said.size(), 2);
}

} // namespace orvik::test
