// The kernel's files the system monitor and the running-apps monitor read: /proc/meminfo,
// /proc/net/dev, /proc/stat, /proc/<pid>/stat and cmdline, and the attributes of batteries in
// /sys/class/power_supply. The input holds the files' contents one after the other, each ended
// by a NUL byte. The system monitor turns two readings of them into its gauges.
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/kernel/ProcSystemSensors.h"

#include "widgets/SystemMonitor.h"

#include "support/FuzzEnvironment.h"

#include "FakeClock.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QString root = fuzz::scratchFolder() + QStringLiteral("/kernel");
    QDir(root).removeRecursively();
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const auto part = [&parts](qsizetype index) { return parts.value(index); };

    const QStringList files{QStringLiteral("proc/meminfo"), QStringLiteral("proc/net/dev"),
                            QStringLiteral("proc/stat"), QStringLiteral("proc/42/stat"),
                            QStringLiteral("proc/42/cmdline")};
    for (qsizetype i = 0; i < files.size(); ++i)
        fuzz::writeFile(root + QLatin1Char('/') + files[i], part(i));
    const QStringList attributes{
        QStringLiteral("type"),        QStringLiteral("present"),     QStringLiteral("scope"),
        QStringLiteral("energy_now"),  QStringLiteral("energy_full"), QStringLiteral("charge_now"),
        QStringLiteral("charge_full"), QStringLiteral("capacity"),    QStringLiteral("status")};
    // Two batteries: what is left of the input after the /proc files, attribute by attribute.
    qsizetype next = files.size();
    for (const QString& battery : {QStringLiteral("BAT0"), QStringLiteral("hidpp_battery_0")}) {
        for (const QString& attribute : attributes) {
            if (next < parts.size())
                fuzz::writeFile(root + QStringLiteral("/sys/class/power_supply/") + battery +
                                    QLatin1Char('/') + attribute,
                                part(next));
            ++next;
        }
    }

    platform::ProcSystemSensors sensors(
        {root + QStringLiteral("/proc"), root + QStringLiteral("/sys"), root});
    (void)sensors.powerSources();
    (void)sensors.memory();
    (void)sensors.networkBytes();
    (void)sensors.cpuTicks();
    {
        test::FakeClock clock;
        SystemMonitor monitor(clock, sensors);
        clock.advance(2000);
        const double shares[] = {monitor.cpuUsage(), monitor.memoryUsage(), monitor.diskUsage()};
        for (const double share : shares) {
            if (!(share >= 0 && share <= 1))
                std::abort();
        }
    }

    const platform::ProcProcessTable processes(root + QStringLiteral("/proc"));
    (void)processes.startTimeMs(42);
    (void)processes.executableNames(42);
    (void)platform::ProcProcessTable::startTimeTicks(part(3));
    return 0;
}
