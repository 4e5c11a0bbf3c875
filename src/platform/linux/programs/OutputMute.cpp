#include "platform/linux/programs/OutputMute.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace orvik::platform {
namespace {
const QString defaultSink = QStringLiteral("@DEFAULT_SINK@");

int remainingMs(QDeadlineTimer deadline) {
    return deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime()));
}
} // namespace

OutputMute::OutputMute(QString program)
    : m_program(std::move(program)) {}

std::optional<bool> OutputMute::isMuted(QDeadlineTimer deadline) const {
    const auto answer = run({QStringLiteral("get-sink-mute"), defaultSink}, deadline);
    return answer ? parseMuteAnswer(*answer) : std::nullopt;
}

bool OutputMute::toggle(QDeadlineTimer deadline) const {
    return run({QStringLiteral("set-sink-mute"), defaultSink, QStringLiteral("toggle")}, deadline)
        .has_value();
}

std::optional<bool> OutputMute::parseMuteAnswer(const QByteArray& answer) {
    const QByteArray line = answer.trimmed();
    if (line == "Mute: yes") {
        return true;
    }
    if (line == "Mute: no") {
        return false;
    }
    return std::nullopt;
}

std::optional<QByteArray> OutputMute::run(const QStringList& arguments, QDeadlineTimer deadline) const {
    if (deadline.hasExpired()) {
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(m_program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(remainingMs(deadline)) || !process.waitForFinished(remainingMs(deadline))) {
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace orvik::platform
