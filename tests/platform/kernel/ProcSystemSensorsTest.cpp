// The kernel files behind the system monitor, read from small fixture trees of /proc and /sys
// (and once from this machine's own).
#include "platform/linux/kernel/ProcSystemSensors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/statvfs.h>

namespace orvik::test {
namespace {

using platform::ProcSystemSensors;

// Builds small fake /proc and /sys trees in a temporary folder, and points ProcSystemSensors at
// them through Roots.
class ProcSystemSensorsTest : public ::testing::Test {
protected:
    // Parent folders are created first, so any nested kernel path can be written directly.
    void write(const QString& relativePath, const QByteArray& content)
    {
        const QString path = m_root.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // One file per attribute, each ending in a newline as sysfs files do.
    void battery(const QString& name, const QMap<QString, QByteArray>& attributes)
    {
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            write(QStringLiteral("sys/class/power_supply/%1/%2").arg(name, it.key()), it.value() + '\n');
    }
    ProcSystemSensors sensors()
    {
        ProcSystemSensors::Roots roots;
        roots.proc = m_root.filePath(QStringLiteral("proc"));
        roots.sys = m_root.filePath(QStringLiteral("sys"));
        // The disk root is the temporary folder itself, so disk() reports the real volume that
        // holds it.
        roots.disk = m_root.path();
        return ProcSystemSensors(roots);
    }

    QTemporaryDir m_root;
};

// Kept: type Battery, scope not Device, present not 0. That drops hidpp_battery_0, AC and BAT2,
// and leaves BAT0, BAT1 and CMB0, sorted by name whatever order they were written in.
TEST_F(ProcSystemSensorsTest, BatteriesAreTheMachinesOwnInNameOrder)
{
    // A wireless mouse's battery, a mains adapter, a removed battery and two real ones.
    battery(QStringLiteral("hidpp_battery_0"),
            {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "55"}});
    battery(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    battery(QStringLiteral("BAT2"), {{"type", "Battery"}, {"present", "0"}, {"capacity", "10"}});
    battery(QStringLiteral("BAT1"), {{"type", "Battery"},
                                     {"present", "1"},
                                     {"charge_now", "3000000"},
                                     {"charge_full", "4000000"},
                                     {"status", "Discharging"}});
    battery(QStringLiteral("BAT0"), {{"type", "Battery"},
                                     {"scope", "System"},
                                     {"energy_now", "40000000"},
                                     {"energy_full", "80000000"},
                                     {"charge_now", "1"},
                                     {"charge_full", "2"},
                                     {"status", "Charging"}});
    battery(QStringLiteral("CMB0"), {{"type", "Battery"}, {"capacity", "77"}, {"status", "Full"}});

    const QList<platform::PowerSource> sources = sensors().powerSources();
    ASSERT_EQ(sources.size(), 3);
    // BAT0 has both energy_ and charge_ files, and the energy values win. Only status Charging
    // counts as charging.
    EXPECT_EQ(sources[0].currentCapacity, 40000000);
    EXPECT_EQ(sources[0].maxCapacity, 80000000);
    EXPECT_TRUE(sources[0].isCharging);
    EXPECT_EQ(sources[1].currentCapacity, 3000000);
    EXPECT_EQ(sources[1].maxCapacity, 4000000);
    EXPECT_FALSE(sources[1].isCharging);
    // CMB0 has only a capacity, read as a percentage out of 100. Its status Full does not count as
    // charging.
    EXPECT_EQ(sources[2].currentCapacity, 77);
    EXPECT_EQ(sources[2].maxCapacity, 100);
    EXPECT_FALSE(sources[2].isCharging);
}

TEST_F(ProcSystemSensorsTest, MemoryUsedIsTotalLessAvailable)
{
    write(QStringLiteral("proc/meminfo"), "MemTotal:       16000000 kB\n"
                                          "MemFree:         1000000 kB\n"
                                          "MemAvailable:    6000000 kB\n"
                                          "Buffers:          200000 kB\n");
    const auto memory = sensors().memory();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->physical, 16000000ull * 1024);
    // 16000000 − 6000000 = 10000000 kB of MemAvailable subtracted from MemTotal, times 1024.
    // MemFree and Buffers play no part.
    EXPECT_DOUBLE_EQ(memory->used, 10000000.0 * 1024);

    write(QStringLiteral("proc/meminfo"), "MemTotal:       16000000 kB\nMemFree: 1 kB\n");
    // Without MemAvailable the memory reading is unknown, not estimated from MemFree.
    EXPECT_FALSE(sensors().memory());
}

TEST_F(ProcSystemSensorsTest, NetworkTotalsAre64BitAndLeaveOutLoopbackAndVirtualLinks)
{
    // eth0's received bytes exceed 32 bits, and eth0 has no space after its colon. Only eth0 and
    // wlan0 count: rx 10000000000 + 500, tx 3000 + 700. lo, docker0, veth*, virbr0, tun0 and wg0
    // are left out.
    write(QStringLiteral("proc/net/dev"),
          "Inter-|   Receive                                                |  Transmit\n"
          " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo "
          "colls carrier compressed\n"
          "    lo: 9000000      100    0    0    0     0          0         0  9000000     100    0    0    "
          "0     0       0          0\n"
          "  eth0:10000000000  7000    0    0    0     0          0         0  3000     20    0    0    0    "
          " 0       0          0\n"
          "wlan0: 500 5 0 0 0 0 0 0 700 7 0 0 0 0 0 0\n"
          "docker0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
          "veth1a2b: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
          "virbr0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
          "tun0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
          "wg0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n");
    const auto bytes = sensors().networkBytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->rx, 10000000500ull);
    EXPECT_EQ(bytes->tx, 3700ull);

    // Interfaces that all stay out give zero totals; no file gives nothing.
    write(QStringLiteral("proc/net/dev"), "Inter-|\n face |\n    lo: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n");
    // A file whose interfaces are all left out still gives totals, of zero.
    const auto loopbackOnly = sensors().networkBytes();
    ASSERT_TRUE(loopbackOnly);
    EXPECT_EQ(loopbackOnly->rx, 0u);
    QFile::remove(m_root.filePath(QStringLiteral("proc/net/dev")));
    // With no file at all, the reading is unknown.
    EXPECT_FALSE(sensors().networkBytes());
}

TEST_F(ProcSystemSensorsTest, CpuTicksComeFromTheFirstLineOfStat)
{
    // Only the aggregate "cpu" line is read, and the per-CPU lines are ignored.
    write(QStringLiteral("proc/stat"), "cpu  100 20 30 1000 50 6 7 8 900 0\n"
                                       "cpu0 50 10 15 500 25 3 3 4 0 0\n"
                                       "intr 12345 0 0\n");
    const auto ticks = sensors().cpuTicks();
    ASSERT_TRUE(ticks);
    // Used is user, nice, system, irq, softirq and steal. Total adds idle (1000) and iowait (50).
    // The last two fields (900 and 0) go into neither.
    EXPECT_EQ(ticks->used, 100u + 20 + 30 + 6 + 7 + 8);
    EXPECT_EQ(ticks->total, ticks->used + 1000 + 50);

    write(QStringLiteral("proc/stat"), "intr 1 2 3\n");
    // A stat file without a cpu line gives no ticks.
    EXPECT_FALSE(sensors().cpuTicks());
}

TEST_F(ProcSystemSensorsTest, AnEmptyTreeGivesNothing)
{
    // On an empty tree, each reader gives no result instead of zeros.
    ProcSystemSensors empty = sensors();
    EXPECT_TRUE(empty.powerSources().isEmpty());
    EXPECT_FALSE(empty.memory());
    EXPECT_FALSE(empty.networkBytes());
    EXPECT_FALSE(empty.cpuTicks());
}

TEST_F(ProcSystemSensorsTest, DiskSpaceIsTheVolumesStatistics)
{
    const auto space = sensors().disk();
    ASSERT_TRUE(space);
    struct statvfs info {};
    ASSERT_EQ(statvfs(QFile::encodeName(m_root.path()).constData(), &info), 0);
    // Total is the volume's block count times its fragment size, as statvfs gives them.
    EXPECT_EQ(space->total, quint64(info.f_blocks) * info.f_frsize);
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->available, space->total);
}

TEST(ProcSystemSensorsOnThisMachine, ReadsEverySourceItHas)
{
    // Default roots: this machine's own /proc, /sys and disk. The machine may have no battery, and
    // a missing maximum passes the check.
    ProcSystemSensors sensors;
    const auto memory = sensors.memory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->physical, 0u);
    EXPECT_GT(memory->used, 0);
    EXPECT_LE(memory->used, double(memory->physical));
    const auto disk = sensors.disk();
    ASSERT_TRUE(disk);
    EXPECT_GT(disk->total, 0u);
    EXPECT_TRUE(sensors.networkBytes());
    const auto first = sensors.cpuTicks();
    ASSERT_TRUE(first);
    EXPECT_GT(first->total, first->used);
    for (const platform::PowerSource& source : sensors.powerSources())
        EXPECT_TRUE(source.maxCapacity.value_or(1) >= 0);
}

} // namespace
} // namespace orvik::test
