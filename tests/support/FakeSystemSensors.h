#pragma once

#include "platform/SystemSensors.h"

namespace orvik::test {

// Gives back whatever the test put in its fields, and counts the readings of each source.
class FakeSystemSensors : public platform::SystemSensors {
public:
    QList<platform::PowerSource> sources;
    std::optional<platform::MemoryBytes> memoryBytes;
    std::optional<platform::DiskSpace> diskSpace;
    std::optional<platform::NetworkBytes> network;
    std::optional<platform::CpuTicks> ticks;
    // The sources in the order they were read.
    QStringList readings;

    QList<platform::PowerSource> powerSources() override
    {
        readings.append(QStringLiteral("battery"));
        return sources;
    }
    std::optional<platform::MemoryBytes> memory() override
    {
        readings.append(QStringLiteral("memory"));
        return memoryBytes;
    }
    std::optional<platform::DiskSpace> disk() override
    {
        readings.append(QStringLiteral("disk"));
        return diskSpace;
    }
    std::optional<platform::NetworkBytes> networkBytes() override
    {
        readings.append(QStringLiteral("network"));
        return network;
    }
    std::optional<platform::CpuTicks> cpuTicks() override
    {
        readings.append(QStringLiteral("cpu"));
        return ticks;
    }
};

} // namespace orvik::test
