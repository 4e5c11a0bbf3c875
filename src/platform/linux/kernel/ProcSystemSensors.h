#pragma once

#include "platform/SystemSensors.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace orvik::platform {

// The system monitor's counters from the kernel's own files:
//
//   batteries  /sys/class/power_supply/*, in name order: type "Battery", not present "0", and
//              scope not "Device" (the batteries of wireless mice and keyboards are listed
//              there too); energy_now/energy_full, else charge_now/charge_full, else
//              capacity/100; charging when status is "Charging"
//   memory     /proc/meminfo: used = MemTotal - MemAvailable, physical = MemTotal
//   disk       statvfs of "/": total = blocks, available = blocks available to users
//   network    /proc/net/dev (64-bit totals), loopback and virtual interfaces left out
//   CPU        the first line of /proc/stat: busy = user + nice + system + irq + softirq +
//              steal, total = busy + idle + iowait (guest time is already inside user)
//
// Each file is read once per reading into a buffer kept between readings.
class ProcSystemSensors final : public SystemSensors {
public:
    struct Roots {
        QString proc = QStringLiteral("/proc");
        QString sys = QStringLiteral("/sys");
        QString disk = QStringLiteral("/");
    };

    ProcSystemSensors();
    explicit ProcSystemSensors(Roots roots);

    QList<PowerSource> powerSources() override;
    std::optional<MemoryBytes> memory() override;
    std::optional<DiskSpace> disk() override;
    std::optional<NetworkBytes> networkBytes() override;
    std::optional<CpuTicks> cpuTicks() override;

    // Whether traffic on the interface `name` stays out of the totals: loopback, tunnels,
    // bridges and links of containers and virtual machines, whose bytes also pass a real
    // interface or never leave the machine.
    static bool isLeftOut(std::string_view name);

private:
    // Reads the file at `path` into m_buffer; false when it cannot be read. At most `limit` bytes.
    bool read(const QByteArray& path, std::size_t limit = 1 << 20);

    QByteArray m_powerSupplyDir;
    QByteArray m_meminfoPath;
    QByteArray m_netDevPath;
    QByteArray m_statPath;
    QByteArray m_diskPath;
    std::string m_buffer;
};

} // namespace orvik::platform
