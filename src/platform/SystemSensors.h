#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace orvik::platform {

// One power source as the machine reports it. A source without a readable capacity has no
// value in that field.
struct PowerSource {
    std::optional<qint64> currentCapacity;
    std::optional<qint64> maxCapacity;
    bool isCharging = false;
};

struct MemoryBytes {
    double used = 0;
    quint64 physical = 0;
};

struct DiskSpace {
    quint64 total = 0;
    quint64 available = 0;
};

// Byte totals since boot, summed over the counted network interfaces.
struct NetworkBytes {
    quint64 rx = 0;
    quint64 tx = 0;
};

// CPU time since boot in ticks: busy ticks, and busy plus idle ticks.
struct CpuTicks {
    quint64 used = 0;
    quint64 total = 0;
};

// The machine's raw counters for the system monitor. Each reading is nothing when the machine
// does not give it; none of them blocks for long or reports an error otherwise.
class SystemSensors {
public:
    virtual ~SystemSensors() = default;

    // The machine's own batteries in a fixed order; empty when it has none.
    virtual QList<PowerSource> powerSources() = 0;
    virtual std::optional<MemoryBytes> memory() = 0;
    // The space of the start-up volume.
    virtual std::optional<DiskSpace> disk() = 0;
    virtual std::optional<NetworkBytes> networkBytes() = 0;
    virtual std::optional<CpuTicks> cpuTicks() = 0;
};

} // namespace orvik::platform
