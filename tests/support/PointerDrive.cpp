/*
 * Drives the X pointer through xdotool runs and reads what helper programs print, for the
 * drag-and-drop tests. Each xdotool call goes through runProgram, which counts only a normal exit
 * with code 0 as success. HelperProcess puts the helper's window position first on its command
 * line, then reads its standard output line by line into a transcript until a wanted line turns
 * up; awaitReady is built on awaitLine.
 */
#include "PointerDrive.h"

#include "XTestClient.h"

namespace orvik::test {

int runProgram(const QString& program, const QStringList& arguments, QString* output, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // On time-out the child is killed and given a second to end before the QProcess goes out of
    // scope, and its output is not read.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // A crashed child counts as -1, not as whatever exit code QProcess reports for it.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool xdotool(const QStringList& arguments)
{
    return runProgram(QStringLiteral("xdotool"), arguments) == 0;
}

bool movePointer(const QPoint& point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

bool pressAndGlide(const QPoint& from, const QPoint& to, int steps)
{
    if (!movePointer(from) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int i = 1; i <= steps; ++i) {
        // Each point is rounded: from (0,0) to (100,50) in 24 steps, i=1 gives (4, 2) and i=24
        // gives exactly (100, 50), so the last move lands on `to`.
        if (!movePointer(from + (to - from) * i / steps))
            return false;
    }
    return true;
}

bool dragGesture(const QPoint& from, const QPoint& to, int steps, double restSeconds)
{
    const auto move = [](const QPoint& point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(point.x()),
                           QString::number(point.y())};
    };
    const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.03")};
    // The whole gesture is one argument list for a single xdotool run, with a 0.03-second sleep
    // after the first move and after each step.
    QStringList arguments = move(from) + pause;
    arguments << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int i = 1; i <= steps; ++i)
        arguments += move(from + (to - from) * i / steps) + pause;
    arguments << QStringLiteral("sleep") << QString::number(restSeconds) << QStringLiteral("mouseup")
              << QStringLiteral("1");
    // A longer limit than the default: with 24 steps the sleeps alone take 25 × 0.03 + 0.6 = 1.35
    // seconds, besides xdotool's own moves.
    return runProgram(QStringLiteral("xdotool"), arguments, nullptr, 20000) == 0;
}

QStringList trashedPaths()
{
    QString listing;
    // A failed trash-list run gives an empty list, the same as an empty Trash.
    if (runProgram(QStringLiteral("trash-list"), {}, &listing) != 0)
        return {};
    QStringList paths;
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        // "YYYY-MM-DD HH:MM:SS /original/path"
        const qsizetype slash = line.indexOf(u'/');
        if (slash >= 0)
            paths << line.mid(slash);
    }
    return paths;
}

HelperProcess::~HelperProcess()
{
    // A helper still running is killed so it does not outlive the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool HelperProcess::start(const QString& program, const QPoint& topLeft, const QStringList& arguments)
{
    // The helper's error output goes straight to the test's own, leaving only standard output to
    // be read as lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program,
                    QStringList{QString::number(topLeft.x()), QString::number(topLeft.y())} + arguments);
    return m_process.waitForStarted(3000);
}

QPoint HelperProcess::awaitReady(int timeoutMs)
{
    // Expects exactly three words: "ready 345 210" gives (345, 210), while the empty string of a
    // time-out splits into one part and gives (-1, -1).
    const QStringList ready = awaitLine(QStringLiteral("ready"), timeoutMs).split(u' ');
    if (ready.size() != 3)
        return {-1, -1};
    return {ready[1].toInt(), ready[2].toInt()};
}

QString HelperProcess::awaitLine(const QString& prefix, int timeoutMs)
{
    QString found;
    waitUntil(
        [&] {
            // Every complete line read is kept in m_lines, matching or not; reading stops at the
            // first match, so later lines wait for the next call.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // Empty when no line started with `prefix` within the time.
    return found;
}

} // namespace orvik::test
