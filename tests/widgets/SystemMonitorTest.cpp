// The system monitor's rules over counters the test sets: which sources are read while which are
// needed, when a machine without a battery reads it again, what each sample publishes, the order
// of the sources, the network and CPU deltas, and which writes notify.
#include "widgets/SystemMonitor.h"
#include "FakeClock.h"
#include "FakePowerSupplyWatch.h"
#include "FakeSystemSensors.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orvik::test {
namespace {

using platform::PowerSource;
using Source = SystemMonitor::Source;

// What a monitor shown by every kind of tile samples.
SystemMonitor::Need everything(SystemMonitor& monitor)
{
    return monitor.need({Source::battery, Source::memory, Source::disk, Source::network, Source::cpu});
}

class SystemMonitorTest : public ::testing::Test {
protected:
    FakeClock m_clock;
    FakeSystemSensors m_sensors;
    FakePowerSupplyWatch m_powerSupplies;
};

const QString battery = QStringLiteral("battery");
const QString cpu = QStringLiteral("cpu");
const PowerSource halfFull{50, 100, false};

TEST_F(SystemMonitorTest, SamplesWhatIsNeededAtOnceThenEveryTwoSecondsInTheSourceOrder)
{
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    const QStringList order{QStringLiteral("battery"), QStringLiteral("memory"), QStringLiteral("disk"),
                            QStringLiteral("network"), QStringLiteral("cpu")};
    EXPECT_EQ(m_sensors.readings, order);

    m_clock.advance(1999);
    EXPECT_EQ(m_sensors.readings.size(), 5);
    m_clock.advance(1);
    EXPECT_EQ(m_sensors.readings, order + order);
    m_clock.advance(4000);
    EXPECT_EQ(m_sensors.readings.size(), 20);
}

// A dock with only the battery gauge reads the battery alone; the other sensors (the whole of
// /proc/stat, net/dev, meminfo, a statfs) are read only while a tile shows them.
TEST_F(SystemMonitorTest, OnlyTheNeededSourcesAreReadAndNothingWakesWithoutANeed)
{
    SystemMonitor monitor(m_clock, m_sensors);
    m_clock.advance(10000);
    EXPECT_TRUE(m_sensors.readings.isEmpty());
    EXPECT_EQ(m_clock.activeTimers(), 0);

    std::optional<SystemMonitor::Need> gauge = monitor.need({Source::battery});
    m_clock.advance(4000);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, battery, battery}));

    // A second tile of the same kind reads nothing more; a network tile adds its source at once.
    SystemMonitor::Need second = monitor.need({Source::battery});
    SystemMonitor::Need network = monitor.need({Source::network});
    m_sensors.readings.clear();
    m_clock.advance(2000);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, QStringLiteral("network")}));

    network = SystemMonitor::Need();
    gauge.reset();
    m_sensors.readings.clear();
    m_clock.advance(2000);
    EXPECT_EQ(m_sensors.readings, QStringList{battery}) << "the second battery tile still shows it";
    EXPECT_TRUE(monitor.isSampling());

    second = SystemMonitor::Need();
    EXPECT_FALSE(monitor.isSampling());
    EXPECT_EQ(m_clock.activeTimers(), 0);
    m_sensors.readings.clear();
    m_clock.advance(10000);
    EXPECT_TRUE(m_sensors.readings.isEmpty());
}

// The kernel says when a power supply comes: an empty /sys/class/power_supply is not read again
// until it does, and with nothing else shown the monitor keeps no timer at all.
TEST_F(SystemMonitorTest, WithoutABatteryTheBatteryIsReadOnlyAfterAReportOfThePowerSupplies)
{
    SystemMonitor monitor(m_clock, m_sensors, &m_powerSupplies);
    SystemMonitor::Need gauge = monitor.need({Source::battery});
    EXPECT_EQ(m_sensors.readings, QStringList{battery})
        << "read at once, as a tile shows it from its first paint";
    EXPECT_TRUE(monitor.isAwaitingBattery());
    EXPECT_FALSE(monitor.isSampling());
    EXPECT_EQ(m_clock.activeTimers(), 0);
    m_clock.advance(60000);
    EXPECT_EQ(m_sensors.readings.size(), 1);

    // A report that finds no battery still: one reading, and back to waiting.
    m_powerSupplies.report();
    m_clock.advance(SystemMonitor::reportGatherMs);
    EXPECT_EQ(m_sensors.readings.size(), 2);
    EXPECT_EQ(m_clock.activeTimers(), 0);

    // A battery put in brings a burst of reports: one reading once they are gathered, then one
    // every 2 s from that reading on.
    QSignalSpy level(&monitor, &SystemMonitor::batteryLevelChanged);
    m_sensors.sources = {halfFull};
    m_sensors.readings.clear();
    m_powerSupplies.report();
    m_clock.advance(SystemMonitor::reportGatherMs - 1);
    m_powerSupplies.report();
    EXPECT_TRUE(m_sensors.readings.isEmpty());
    m_clock.advance(1);
    EXPECT_EQ(m_sensors.readings, QStringList{battery});
    EXPECT_EQ(monitor.batteryLevel(), 50);
    EXPECT_EQ(level.size(), 1);
    EXPECT_FALSE(monitor.isAwaitingBattery());
    EXPECT_TRUE(monitor.isSampling());
    m_clock.advance(SystemMonitor::sampleIntervalMs - 1);
    EXPECT_EQ(m_sensors.readings.size(), 1) << "the burst's second report read nothing more";
    m_clock.advance(1);
    m_clock.advance(2 * SystemMonitor::sampleIntervalMs);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, battery, battery, battery}));

    // While the battery is read every 2 s, reports add no reading of their own.
    m_powerSupplies.report();
    m_clock.advance(SystemMonitor::reportGatherMs);
    EXPECT_EQ(m_sensors.readings.size(), 4);

    // A battery taken out is noticed at the next reading and awaited again from then on.
    m_sensors.sources.clear();
    m_clock.advance(SystemMonitor::sampleIntervalMs);
    EXPECT_EQ(monitor.batteryLevel(), std::nullopt);
    EXPECT_EQ(level.size(), 2);
    EXPECT_TRUE(monitor.isAwaitingBattery());
    EXPECT_EQ(m_clock.activeTimers(), 0);
    m_clock.advance(60000);
    EXPECT_EQ(m_sensors.readings.size(), 5);
}

// A battery that is there but unreadable, or the kernel's reports that cannot be heard, leave
// the battery read every 2 s: only a list that is empty while the kernel would tell of a change
// is worth waiting on.
TEST_F(SystemMonitorTest, TheBatteryIsReadEveryTwoSecondsUnlessItIsMissingAndReportsCanCome)
{
    struct Case {
        const char* name;
        bool watched;
        bool reports;
        QList<PowerSource> sources;
    };
    const Case cases[] = {
        {"no watch of the power supplies", false, true, {}},
        {"a watch that cannot report", true, false, {}},
        {"a battery without a capacity", true, true, {{std::nullopt, std::nullopt, false}}},
        {"a battery", true, true, {halfFull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeSystemSensors sensors;
        sensors.sources = c.sources;
        m_powerSupplies.reports = c.reports;
        SystemMonitor monitor(clock, sensors, c.watched ? &m_powerSupplies : nullptr);
        SystemMonitor::Need gauge = monitor.need({Source::battery});
        EXPECT_FALSE(monitor.isAwaitingBattery());
        clock.advance(2 * SystemMonitor::sampleIntervalMs);
        EXPECT_EQ(sensors.readings, QStringList({battery, battery, battery}));
    }
}

TEST_F(SystemMonitorTest, OtherSourcesKeepTheirTwoSecondsBesideAnAwaitedBattery)
{
    SystemMonitor monitor(m_clock, m_sensors, &m_powerSupplies);
    SystemMonitor::Need gauge = monitor.need({Source::battery});
    std::optional<SystemMonitor::Need> load = monitor.need({Source::cpu});
    EXPECT_EQ(m_sensors.readings, QStringList({battery, cpu}));
    m_clock.advance(2 * SystemMonitor::sampleIntervalMs);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, cpu, cpu, cpu}));

    // A battery that comes is read once its reports are gathered, then on the CPU's beat.
    m_sensors.sources = {halfFull};
    m_sensors.readings.clear();
    m_clock.advance(500);
    m_powerSupplies.report();
    m_clock.advance(SystemMonitor::reportGatherMs);
    EXPECT_EQ(m_sensors.readings, QStringList{battery});
    m_clock.advance(SystemMonitor::sampleIntervalMs - 500 - SystemMonitor::reportGatherMs);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, battery, cpu}));

    // Gone again, and the CPU no longer shown: nothing is left to time.
    m_sensors.sources.clear();
    m_clock.advance(SystemMonitor::sampleIntervalMs);
    load.reset();
    EXPECT_TRUE(monitor.isAwaitingBattery());
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

// Reports gathered for a battery nobody shows any more, or that came while it was not shown,
// read nothing; the next tile to show it reads it at once as always.
TEST_F(SystemMonitorTest, ReportsReadTheBatteryOnlyWhileItIsNeeded)
{
    SystemMonitor monitor(m_clock, m_sensors, &m_powerSupplies);
    std::optional<SystemMonitor::Need> gauge = monitor.need({Source::battery});
    m_powerSupplies.report();
    gauge.reset();
    EXPECT_EQ(m_clock.activeTimers(), 0);
    m_powerSupplies.report();
    m_clock.advance(60000);
    EXPECT_EQ(m_sensors.readings, QStringList{battery});

    m_sensors.sources = {halfFull};
    gauge = monitor.need({Source::battery});
    EXPECT_EQ(m_sensors.readings, QStringList({battery, battery}));
    EXPECT_EQ(monitor.batteryLevel(), 50);
    EXPECT_TRUE(monitor.isSampling());
}

// A watch whose socket broke says so with one last report: the battery goes back to the timer.
TEST_F(SystemMonitorTest, AWatchThatStopsReportingHandsTheBatteryBackToTheTimer)
{
    SystemMonitor monitor(m_clock, m_sensors, &m_powerSupplies);
    SystemMonitor::Need gauge = monitor.need({Source::battery});
    m_powerSupplies.reports = false;
    m_powerSupplies.report();
    m_clock.advance(SystemMonitor::reportGatherMs);
    EXPECT_FALSE(monitor.isAwaitingBattery());
    m_clock.advance(2 * SystemMonitor::sampleIntervalMs);
    EXPECT_EQ(m_sensors.readings, QStringList({battery, battery, battery, battery}));
}

TEST_F(SystemMonitorTest, ANeedMayOutliveItsMonitor)
{
    SystemMonitor::Need need;
    {
        SystemMonitor monitor(m_clock, m_sensors);
        need = monitor.need({Source::cpu});
    }
    need = SystemMonitor::Need();
    EXPECT_EQ(m_sensors.readings, QStringList{QStringLiteral("cpu")});
}

TEST_F(SystemMonitorTest, BatteryLevelIsTruncatedFromTheFirstSourceThatCounts)
{
    struct Case {
        const char* name;
        QList<PowerSource> sources;
        std::optional<qint64> level;
        bool charging;
    };
    const Case cases[] = {
        {"no power source", {}, std::nullopt, false},
        {"50 of 80 is 62, not 63", {{50, 80, true}}, 62, true},
        {"a full capacity of 0 is no battery", {{50, 0, true}}, std::nullopt, false},
        {"a source without a current capacity does not count",
         {{std::nullopt, 80, true}, {30, 60, false}},
         50,
         false},
        {"the first counted source wins", {{10, 100, false}, {90, 100, true}}, 10, false},
        {"not clamped", {{120, 100, false}}, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemSensors sensors;
        sensors.sources = c.sources;
        SystemMonitor monitor(m_clock, sensors);
        SystemMonitor::Need all = everything(monitor);
        EXPECT_EQ(monitor.batteryLevel(), c.level);
        EXPECT_EQ(monitor.isCharging(), c.charging);
    }
}

TEST_F(SystemMonitorTest, ABatteryThatGoesAwayKeepsItsChargingState)
{
    m_sensors.sources = {{40, 100, true}};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    QSignalSpy level(&monitor, &SystemMonitor::batteryLevelChanged);
    QSignalSpy charging(&monitor, &SystemMonitor::isChargingChanged);

    m_sensors.sources.clear();
    monitor.refresh();
    EXPECT_EQ(monitor.batteryLevel(), std::nullopt);
    EXPECT_TRUE(monitor.isCharging());
    EXPECT_EQ(level.size(), 1);
    EXPECT_EQ(charging.size(), 0);
}

TEST_F(SystemMonitorTest, MemoryAndDiskAreSharesClampedToOneAndSizesInTheirUnits)
{
    m_sensors.memoryBytes = platform::MemoryBytes{3.0 * (1 << 30), 8ull << 30};
    m_sensors.diskSpace = platform::DiskSpace{500'000'000'000ull, 125'000'000'000ull};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    EXPECT_DOUBLE_EQ(monitor.memoryUsage(), 0.375);
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 3.0);
    EXPECT_DOUBLE_EQ(monitor.diskUsage(), 0.75);
    EXPECT_DOUBLE_EQ(monitor.diskFreeGB(), 125.0);

    m_sensors.memoryBytes = platform::MemoryBytes{9.0 * (1 << 30), 8ull << 30};
    m_sensors.diskSpace = platform::DiskSpace{100, 200};
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.memoryUsage(), 1.0);
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 9.0);
    EXPECT_DOUBLE_EQ(monitor.diskUsage(), 0.0);

    // No physical size, no disk total, or no reading at all: the values stay.
    m_sensors.memoryBytes = platform::MemoryBytes{1.0, 0};
    m_sensors.diskSpace = platform::DiskSpace{0, 0};
    monitor.refresh();
    m_sensors.memoryBytes.reset();
    m_sensors.diskSpace.reset();
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.memoryUsage(), 1.0);
    EXPECT_DOUBLE_EQ(monitor.diskUsage(), 0.0);
    EXPECT_DOUBLE_EQ(monitor.diskFreeGB(), 0.0000002);
}

TEST_F(SystemMonitorTest, NetworkSpeedsComeFromTheSecondSampleOn)
{
    m_sensors.network = platform::NetworkBytes{1000, 500};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    QSignalSpy download(&monitor, &SystemMonitor::downloadSpeedChanged);
    EXPECT_EQ(monitor.downloadSpeed(), 0);

    m_sensors.network = platform::NetworkBytes{5000, 2500};
    m_clock.advance(2000);
    EXPECT_DOUBLE_EQ(monitor.downloadSpeed(), 2000);
    EXPECT_DOUBLE_EQ(monitor.uploadSpeed(), 1000);
    EXPECT_EQ(download.size(), 1);
}

TEST_F(SystemMonitorTest, SamplesCloserThanHalfASecondAreMeasuredOverHalfASecond)
{
    m_sensors.network = platform::NetworkBytes{0, 0};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    m_clock.advance(200);
    m_sensors.network = platform::NetworkBytes{1000, 100};
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.downloadSpeed(), 2000);
    EXPECT_DOUBLE_EQ(monitor.uploadSpeed(), 200);
}

TEST_F(SystemMonitorTest, ATotalThatDropsGivesNoTrafficAndBecomesTheNewReference)
{
    m_sensors.network = platform::NetworkBytes{10'000'000'000ull, 900};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    m_sensors.network = platform::NetworkBytes{4000, 2900};
    m_clock.advance(2000);
    EXPECT_EQ(monitor.downloadSpeed(), 0);
    EXPECT_DOUBLE_EQ(monitor.uploadSpeed(), 1000);

    m_sensors.network = platform::NetworkBytes{8000, 2900};
    m_clock.advance(2000);
    EXPECT_DOUBLE_EQ(monitor.downloadSpeed(), 2000);

    // A failed reading changes neither the speeds nor the reference.
    m_sensors.network.reset();
    m_clock.advance(2000);
    EXPECT_DOUBLE_EQ(monitor.downloadSpeed(), 2000);
    m_sensors.network = platform::NetworkBytes{16000, 2900};
    m_clock.advance(2000);
    EXPECT_DOUBLE_EQ(monitor.downloadSpeed(), 2000); // 8000 bytes over the 4 s since the last reading
}

TEST_F(SystemMonitorTest, CpuUsageIsTheBusyShareOfTheTicksBetweenSamples)
{
    m_sensors.ticks = platform::CpuTicks{100, 1000};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    EXPECT_EQ(monitor.cpuUsage(), 0);

    m_sensors.ticks = platform::CpuTicks{150, 1200};
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.cpuUsage(), 0.25);

    // The total did not grow: the usage stays, the reference still moves (to busy 50).
    m_sensors.ticks = platform::CpuTicks{50, 1200};
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.cpuUsage(), 0.25);
    m_sensors.ticks = platform::CpuTicks{150, 1400};
    monitor.refresh();
    EXPECT_DOUBLE_EQ(monitor.cpuUsage(), 0.5);

    // Busy ticks that drop while the total grows read as idle.
    m_sensors.ticks = platform::CpuTicks{10, 1600};
    monitor.refresh();
    EXPECT_EQ(monitor.cpuUsage(), 0);
}

TEST_F(SystemMonitorTest, ASampleEqualToThePublishedValuesNotifiesNobody)
{
    m_sensors.sources = {{50, 100, true}};
    m_sensors.memoryBytes = platform::MemoryBytes{1 << 30, 4ull << 30};
    m_sensors.diskSpace = platform::DiskSpace{1000, 400};
    m_sensors.network = platform::NetworkBytes{0, 0};
    m_sensors.ticks = platform::CpuTicks{0, 0};
    SystemMonitor monitor(m_clock, m_sensors);
    SystemMonitor::Need all = everything(monitor);
    m_clock.advance(2000);

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject& meta = SystemMonitor::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(&monitor, meta.method(i)));
    }
    ASSERT_EQ(spies.size(), 9u);
    m_clock.advance(2000);
    m_clock.advance(2000);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->size(), 0) << spy->signal().constData();
}

} // namespace
} // namespace orvik::test
