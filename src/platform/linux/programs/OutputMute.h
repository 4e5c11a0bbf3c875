#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// The mute switch of the default sound output, through the sound server's command-line client
// ("pactl", which speaks to PulseAudio and to PipeWire's PulseAudio service).
//
// The client runs with an argument vector, never a shell, in the C locale (its answers are
// translated otherwise), with its output captured, and is stopped when it has not finished by
// the deadline; a failure is logged once. Each call waits for the client: never call it on the
// GUI thread.
class OutputMute {
public:
    explicit OutputMute(QString program = QStringLiteral("pactl"));

    // Whether the default output is muted; nothing when the client fails, answers something
    // else or does not finish in time.
    std::optional<bool> isMuted(QDeadlineTimer deadline) const;

    // Switches the default output's mute. True when the client reported success.
    bool toggle(QDeadlineTimer deadline) const;

    // The mute state in the client's answer ("Mute: yes" / "Mute: no"), or nothing.
    static std::optional<bool> parseMuteAnswer(const QByteArray& answer);

private:
    // The client's standard output when it exits with status 0 before the deadline.
    std::optional<QByteArray> run(const QStringList& arguments, QDeadlineTimer deadline) const;

    QString m_program;
};

} // namespace orvik::platform
