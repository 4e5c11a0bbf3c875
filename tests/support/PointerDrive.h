#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvik::test {

// Runs a program to its end while this process keeps serving its own windows (the dock must
// answer a drag's messages while xdotool moves the pointer). Returns the exit code, -1 when it
// could not run or took longer than `timeoutMs`.
int runProgram(const QString& program, const QStringList& arguments, QString* output = nullptr,
               int timeoutMs = 5000);
bool xdotool(const QStringList& arguments);
bool movePointer(const QPoint& point);
// Presses the left button, glides to `to` in steps as a hand would (each step lets both sides
// of a drag exchange their messages), and stays pressed.
bool pressAndGlide(const QPoint& from, const QPoint& to, int steps = 24);
// One whole drag with the left button, as a single xdotool run: press at `from`, glide to `to`
// in steps, rest there for `restSeconds`, and let go. For drags that start in this process: the
// drag's own event loop holds this process until the button comes up, so the pointer must be
// driven by a program that does not wait for it step by step.
bool dragGesture(const QPoint& from, const QPoint& to, int steps = 24, double restSeconds = 0.6);
// The original paths of the items in the Trash, as trash-cli lists them.
QStringList trashedPaths();

// A helper program of the tests (the drag source, the drop target) in a process of its own,
// talking to the X server like any other program; it reports what happens on its output.
class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Starts `program` with its window's top-left corner at `topLeft`, then `arguments`.
    bool start(const QString& program, const QPoint& topLeft, const QStringList& arguments);
    // Waits for the "ready CX CY" line and returns the window's centre; (-1, -1) on time-out.
    QPoint awaitReady(int timeoutMs = 5000);
    // Waits for a line that starts with `prefix` and returns it (empty on time-out).
    QString awaitLine(const QString& prefix, int timeoutMs = 5000);
    QStringList lines() const { return m_lines; }
    std::string transcript() const { return m_lines.join(u'|').toStdString(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace orvik::test
