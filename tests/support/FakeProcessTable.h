#pragma once

#include "platform/ProcessTable.h"

#include <QHash>

namespace orvik::test {

// Start times and program names the test sets; unknown processes have neither.
class FakeProcessTable final : public platform::ProcessTable {
public:
    std::optional<qint64> startTimeMs(qint64 pid) const override {
        ++startTimeReads;
        const auto it = startTimes.constFind(pid);
        return it == startTimes.constEnd() ? std::nullopt : std::optional<qint64>(*it);
    }
    QStringList executableNames(qint64 pid) const override {
        ++nameReads;
        return names.value(pid);
    }

    QHash<qint64, qint64> startTimes;
    QHash<qint64, QStringList> names;
    mutable int startTimeReads = 0;
    mutable int nameReads = 0;
};

} // namespace orvik::test
