/*
 * Starts helper programs through QProcess, either waited for on the calling thread (run) or left
 * to the event loop (start). Each ending becomes a ProgramRun, which logs itself when it failed.
 * Both paths share the same setup and the same conversion of a finished process.
 */
#include "platform/linux/programs/ProgramRun.h"

#include "platform/LogCategories.h"

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace orvik::platform {
namespace {

void prepare(QProcess& process, const QString& program, const QStringList& arguments)
{
    // Uses the dock's own environment with LC_ALL=C added. That variable overrides every other
    // locale variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // Reading from the null device gives end of file at once, so a tool that asks for input cannot
    // wait for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProgram(program);
    process.setArguments(arguments);
}

ProgramRun ended(const QString& program, const QStringList& arguments, QProcess& process)
{
    ProgramRun run;
    run.program = program;
    run.arguments = arguments;
    run.end =
        process.exitStatus() == QProcess::NormalExit ? ProgramRun::End::exited : ProgramRun::End::crashed;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

int remainingMs(QDeadlineTimer deadline)
{
    // QProcess waits take milliseconds, with -1 meaning no limit. A deadline already past becomes
    // 0, not a negative wait.
    return deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

QString ProgramRun::failureText() const
{
    const QString command = QStringList(QStringList{program} + arguments).join(u' ');
    QString how;
    switch (end) {
    case End::exited:
        how = QStringLiteral("exit status %1").arg(exitCode);
        break;
    case End::crashed:
        how = QStringLiteral("ended by a signal");
        break;
    case End::failedToStart:
        how = QStringLiteral("could not be started");
        break;
    case End::timedOut:
        how = QStringLiteral("gave no answer in time and was stopped");
        break;
    }
    // Splitting empty error output still gives one empty line, so constFirst is valid and the
    // shorter form without the colon is used.
    const QString firstLine = QString::fromLocal8Bit(errors.trimmed().split('\n').constFirst()).trimmed();
    return firstLine.isEmpty() ? QStringLiteral("%1 failed (%2)").arg(command, how)
                               : QStringLiteral("%1 failed (%2): %3").arg(command, how, firstLine);
}

void ProgramRun::reportFailure() const
{
    if (succeeded())
        return;
    // Once for each command and way of failing: a tool asked every few seconds says it once.
    const QString key =
        QStringLiteral("program %1 %2 %3 %4").arg(program, arguments.join(u' ')).arg(int(end)).arg(exitCode);
    if (isFirstReport(key))
        qCWarning(lcPlatform).noquote() << failureText();
}

ProgramRun ProgramRun::run(const QString& program, const QStringList& arguments, QDeadlineTimer deadline)
{
    ProgramRun result;
    result.program = program;
    result.arguments = arguments;
    // A deadline that has already passed starts nothing and counts as a time-out.
    if (deadline.hasExpired()) {
        result.end = End::timedOut;
        result.reportFailure();
        return result;
    }
    QProcess process;
    prepare(process, program, arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(remainingMs(deadline))) {
        // Any error other than a failure to start is reported as a time-out.
        result.end = process.error() == QProcess::FailedToStart ? End::failedToStart : End::timedOut;
        process.kill();
        // kill() only sends the signal; the short wait gives it time to take effect.
        process.waitForFinished(100);
        result.reportFailure();
        return result;
    }
    if (!process.waitForFinished(remainingMs(deadline))) {
        process.kill();
        process.waitForFinished(100);
        result.end = End::timedOut;
        // Only the error output is kept from a stopped run, so the log can quote its first line.
        result.errors = process.readAllStandardError();
        result.reportFailure();
        return result;
    }
    result = ended(program, arguments, process);
    result.reportFailure();
    return result;
}

void ProgramRun::start(const QString& program, const QStringList& arguments)
{
    // The process has no parent; it deletes itself from one of the two handlers below.
    auto* process = new QProcess();
    prepare(*process, program, arguments);
    QObject::connect(process, &QProcess::finished, process, [process, program, arguments] {
        ended(program, arguments, *process).reportFailure();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, program, arguments](QProcess::ProcessError error) {
                         // A failure to start emits no finished signal, so it is logged here.
                         // Other errors are left to the finished handler.
                         if (error != QProcess::FailedToStart)
                             return;
                         ProgramRun failed;
                         failed.program = program;
                         failed.arguments = arguments;
                         failed.end = End::failedToStart;
                         failed.reportFailure();
                         process->deleteLater();
                     });
    process->start(QIODevice::ReadOnly);
}

} // namespace orvik::platform
