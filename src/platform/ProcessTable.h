#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// What the dock needs to know about a running process, looked up by process id.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // When the process started, in milliseconds since boot; none when the process is gone or
    // unreadable.
    virtual std::optional<qint64> startTimeMs(qint64 pid) const = 0;
    // Names the process runs under, most telling first: the file name of its executable, then
    // of its first argument when that differs (interpreted programs, wrappers).
    virtual QStringList executableNames(qint64 pid) const = 0;
};

} // namespace orvik::platform
