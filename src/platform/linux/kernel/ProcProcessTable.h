#pragma once

#include "platform/ProcessTable.h"

#include <QString>

namespace orvik::platform {

// Processes as /proc describes them.
class ProcProcessTable final : public ProcessTable {
public:
    // `procRoot` lets tests point at a prepared folder.
    explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc"));

    std::optional<qint64> startTimeMs(qint64 pid) const override;
    QStringList executableNames(qint64 pid) const override;

    // The start time field of a /proc/<pid>/stat line, in clock ticks; none when malformed.
    static std::optional<qint64> startTimeTicks(const QByteArray& statLine);

private:
    QString m_procRoot;
};

} // namespace orvik::platform
