#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

namespace orvik::platform {

// How a program the dock started for its own use ended.
struct ProgramRun {
    enum class End {
        exited,        // it ended by itself; see exitCode
        crashed,       // a signal ended it
        failedToStart, // it could not be started (missing, not executable)
        timedOut,      // it had not ended by the deadline and was stopped
    };

    QString program;
    QStringList arguments;
    End end = End::failedToStart;
    int exitCode = -1;
    // Both outputs are captured, never passed on to the dock's own.
    QByteArray output;
    QByteArray errors;

    // It exited with status 0 and said nothing on its error output. Some tools (xset) report a
    // failure only there.
    bool succeeded() const { return end == End::exited && exitCode == 0 && errors.trimmed().isEmpty(); }
    // What the log says of a failed run: the command, how it ended and the first line it wrote
    // on its error output.
    QString failureText() const;

    // Runs `program` with `arguments` (an argument vector, never a shell), in the C locale (tools
    // translate their answers otherwise), with no input, until it ends or `deadline` passes (it is
    // then stopped). Blocks: for worker threads only. A failure is logged once.
    static ProgramRun run(const QString& program, const QStringList& arguments, QDeadlineTimer deadline);
    // Starts `program` the same way without waiting for it; when it ends, a failure is logged once.
    // Needs the calling thread's event loop.
    static void start(const QString& program, const QStringList& arguments);

    // Logs a failed run once, in the platform's logging category, for each command and way of
    // failing; a run that succeeded logs nothing.
    void reportFailure() const;
};

} // namespace orvik::platform
