/*
 * Asks pactl about the default output's mute and switches it, each through one blocking
 * ProgramRun.
 */
#include "platform/linux/programs/OutputMute.h"

#include "platform/linux/programs/ProgramRun.h"

namespace orvik::platform {
namespace {
// pactl's name for whichever sink is the default at the time of the call.
const QString defaultSink = QStringLiteral("@DEFAULT_SINK@");
} // namespace

OutputMute::OutputMute(QString program)
    : m_program(std::move(program)) {}

std::optional<bool> OutputMute::isMuted(QDeadlineTimer deadline) const {
    const auto answer = run({QStringLiteral("get-sink-mute"), defaultSink}, deadline);
    return answer ? parseMuteAnswer(*answer) : std::nullopt;
}

bool OutputMute::toggle(QDeadlineTimer deadline) const {
    // Only the exit counts here: any output of set-sink-mute is ignored.
    return run({QStringLiteral("set-sink-mute"), defaultSink, QStringLiteral("toggle")}, deadline)
        .has_value();
}

std::optional<bool> OutputMute::parseMuteAnswer(const QByteArray& answer) {
    // Trimming drops surrounding whitespace such as a final newline. Any other answer, including a
    // different wording, gives nothing.
    const QByteArray line = answer.trimmed();
    if (line == "Mute: yes") {
        return true;
    }
    if (line == "Mute: no") {
        return false;
    }
    return std::nullopt;
}

std::optional<QByteArray> OutputMute::run(const QStringList& arguments, QDeadlineTimer deadline) const
{
    const ProgramRun run = ProgramRun::run(m_program, arguments, deadline);
    if (run.end != ProgramRun::End::exited || run.exitCode != 0) {
        return std::nullopt;
    }
    return run.output;
}

} // namespace orvik::platform
