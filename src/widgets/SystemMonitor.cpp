/*
 * Reads the system sensors for the widgets one source at a time and publishes each value through
 * its own change signal. Tiles hold Need objects: need() counts the holders of each source in
 * m_needs and samples a newly needed source at once, and a Need going away lowers those counts
 * through release(). After each change, reschedule() starts the repeating 2 s timer if any source
 * is polled and drops it otherwise. It also cancels a pending gathering of power-supply reports
 * once no battery is awaited. When no battery was found and the watch can report changes, the
 * battery is read after a gathered report instead of at each tick.
 */
#include "widgets/SystemMonitor.h"

#include "platform/PowerSupplyWatch.h"
#include "platform/SystemSensors.h"
#include "platform/linux/kernel/ProcSystemSensors.h"
#include "platform/linux/kernel/UeventPowerSupplyWatch.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orvik {
namespace {

constexpr double bytesPerGiB = 1024.0 * 1024.0 * 1024.0;
constexpr double bytesPerGB = 1e9;
// Network samples closer together than this are measured over this long, so a sample taken
// right after another cannot inflate the speed.
constexpr double shortestNetworkIntervalSeconds = 0.5;

double clampedShare(double value)
{
    // Example: 1.2 gives 1.0 and -0.1 gives 0.0.
    return value <= 0 ? 0.0 : (value > 1 ? 1.0 : value);
}

// Stores the value and emits only when it differs. For std::optional this means a change of
// presence or of the contained value.
template <typename T, typename Signal>
void publish(SystemMonitor* monitor, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(monitor->*signal)(field);
}

} // namespace

SystemMonitor::SystemMonitor(platform::Clock& clock, platform::SystemSensors& sensors, QObject* parent)
    : SystemMonitor(clock, sensors, nullptr, parent)
{
}

SystemMonitor::SystemMonitor(platform::Clock& clock, platform::SystemSensors& sensors,
                             platform::PowerSupplyWatch* powerSupplies, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sensors(sensors)
    , m_powerSupplies(powerSupplies)
{
    // Without a watch, isAwaitingBattery is always false, so a needed battery stays polled.
    if (powerSupplies)
        connect(powerSupplies, &platform::PowerSupplyWatch::changed, this,
                &SystemMonitor::powerSuppliesChanged);
}

SystemMonitor::~SystemMonitor() = default;

// The moved-from Need is left with no monitor and no sources, so its destructor releases nothing
// and each count is lowered only once.
SystemMonitor::Need::Need(Need&& other) noexcept
    : m_monitor(std::exchange(other.m_monitor, nullptr))
    , m_sources(std::exchange(other.m_sources, {}))
{
}

SystemMonitor::Need& SystemMonitor::Need::operator=(Need&& other) noexcept
{
    if (this != &other) {
        // Whatever this Need held is given back before it takes over the other's sources.
        release();
        m_monitor = std::exchange(other.m_monitor, nullptr);
        m_sources = std::exchange(other.m_sources, {});
    }
    return *this;
}

SystemMonitor::Need::~Need()
{
    release();
}

void SystemMonitor::Need::release()
{
    // m_monitor is a QPointer, so it is null once the monitor is destroyed and nothing is
    // released.
    if (m_monitor)
        m_monitor->release(m_sources);
    m_monitor = nullptr;
    m_sources = {};
}

SystemMonitor::Need SystemMonitor::need(std::initializer_list<Source> sources)
{
    Need need;
    need.m_monitor = this;
    for (const Source source : sources) {
        // A source named twice in one call counts once. need({cpu, cpu}) adds 1 to m_needs for
        // cpu, and the one release takes 1 away. Only the first holder of a source triggers the
        // immediate sample.
        if (std::exchange(need.m_sources[size_t(source)], true))
            continue;
        // A tile shows its reading from its first paint on.
        if (m_needs[size_t(source)]++ == 0)
            sample(source);
    }
    reschedule();
    return need;
}

void SystemMonitor::release(const std::array<bool, sourceCount>& sources)
{
    for (size_t i = 0; i < sources.size(); ++i) {
        // Only sources this Need held are lowered. The baselines are reset only when a count
        // reaches 0.
        if (!sources[i] || --m_needs[i] > 0)
            continue;
        // A rate resumed later is measured from its next sample, not over the pause.
        if (Source(i) == Source::network)
            m_lastNetwork.reset();
        else if (Source(i) == Source::cpu)
            m_lastTicks.reset();
    }
    reschedule();
}

bool SystemMonitor::isAwaitingBattery() const
{
    // A watch that cannot report changes leaves the battery polled every 2 s even when none is
    // found.
    return isNeeded(Source::battery) && m_batteryMissing && m_powerSupplies &&
           m_powerSupplies->canReportChanges();
}

bool SystemMonitor::isPolled(Source source) const
{
    return isNeeded(source) && !(source == Source::battery && isAwaitingBattery());
}

void SystemMonitor::reschedule()
{
    bool polled = false;
    for (int i = 0; i < sourceCount; ++i)
        polled = polled || isPolled(Source(i));
    // The repeating timer is created once and kept while any source is polled, so reschedule can
    // be called freely without restarting it.
    if (polled && !m_timer)
        m_timer = m_clock.schedule(sampleIntervalMs, true, [this] { refresh(); });
    else if (!polled)
        m_timer.reset();
    // Once the battery is polled again or no longer needed, a pending gathering is dropped so no
    // extra read follows.
    if (!isAwaitingBattery())
        m_reportGathering.reset();
}

// The first report starts a one-shot gathering of 150 ms. Reports during it are ignored because
// m_reportGathering is set, so a burst leads to one battery read.
void SystemMonitor::powerSuppliesChanged()
{
    // While a battery is read every 2 s anyway, the report brings nothing new.
    if (m_reportGathering || !(isNeeded(Source::battery) && m_batteryMissing))
        return;
    // After the read, reschedule starts the 2 s timer if a battery has appeared.
    m_reportGathering = m_clock.schedule(reportGatherMs, false, [this] {
        m_reportGathering.reset();
        sampleBattery();
        reschedule();
    });
}

SystemMonitor& SystemMonitor::shared()
{
    // Like QuickToggles::shared, the sensors, the watch and the monitor are created on the first
    // call and never destroyed here.
    static auto* sensors = new platform::ProcSystemSensors();
    static auto* powerSupplies = new platform::UeventPowerSupplyWatch();
    static auto* monitor = new SystemMonitor(platform::Clock::system(), *sensors, powerSupplies);
    return *monitor;
}

void SystemMonitor::refresh()
{
    for (int i = 0; i < sourceCount; ++i) {
        // Sources are read in the order of the enum: battery, memory, disk, network, cpu.
        if (isPolled(Source(i)))
            sample(Source(i));
    }
    // A battery that went away is awaited from now on; one that came is read every 2 s.
    reschedule();
}

void SystemMonitor::sample(Source source)
{
    switch (source) {
    case Source::battery:
        sampleBattery();
        return;
    case Source::memory:
        sampleMemory();
        return;
    case Source::disk:
        sampleDisk();
        return;
    case Source::network:
        sampleNetwork();
        return;
    case Source::cpu:
        sampleCpu();
        return;
    }
}

void SystemMonitor::sampleBattery()
{
    const QList<platform::PowerSource> sources = m_sensors.powerSources();
    m_batteryMissing = sources.isEmpty();
    const auto counted =
        std::find_if(sources.begin(), sources.end(), [](const platform::PowerSource& source) {
            // The first source with both capacities known and a maximum of at least 1 is used,
            // which keeps the division below from dividing by 0.
            return source.currentCapacity && source.maxCapacity && *source.maxCapacity >= 1;
        });
    if (counted == sources.end()) {
        // A list holding only unusable sources is not missing, so it stays polled. isCharging
        // keeps its last value.
        publish(this, m_batteryLevel, std::optional<qint64>(), &SystemMonitor::batteryLevelChanged);
        return;
    }
    // The kernel's counters are read as they stand; a charge of absurd size must not overflow.
    const __int128 percent = __int128(*counted->currentCapacity) * 100 / *counted->maxCapacity;
    // Integer division truncates: 49999 of 50000 gives 99 and 45000 of 50000 gives 90. A charge
    // above the maximum gives more than 100 and is not capped.
    const qint64 level = qint64(std::clamp<__int128>(percent, std::numeric_limits<qint64>::min(),
                                                     std::numeric_limits<qint64>::max()));
    publish(this, m_batteryLevel, std::optional<qint64>(level), &SystemMonitor::batteryLevelChanged);
    publish(this, m_isCharging, counted->isCharging, &SystemMonitor::isChargingChanged);
}

void SystemMonitor::sampleMemory()
{
    const std::optional<platform::MemoryBytes> memory = m_sensors.memory();
    // An unusable reading keeps the last published values. memoryUsedGB is not clamped.
    if (!memory || memory->physical == 0)
        return;
    publish(this, m_memoryUsage, clampedShare(memory->used / double(memory->physical)),
            &SystemMonitor::memoryUsageChanged);
    publish(this, m_memoryUsedGB, memory->used / bytesPerGiB, &SystemMonitor::memoryUsedGBChanged);
}

void SystemMonitor::sampleDisk()
{
    const std::optional<platform::DiskSpace> disk = m_sensors.disk();
    if (!disk || disk->total < 1)
        return;
    // Example: 250e9 bytes available of 1000e9 gives a usage of 0.75 and 250 free GB.
    publish(this, m_diskUsage, clampedShare(1.0 - double(disk->available) / double(disk->total)),
            &SystemMonitor::diskUsageChanged);
    publish(this, m_diskFreeGB, double(disk->available) / bytesPerGB, &SystemMonitor::diskFreeGBChanged);
}

void SystemMonitor::sampleNetwork()
{
    const std::optional<platform::NetworkBytes> bytes = m_sensors.networkBytes();
    if (!bytes)
        return;
    const qint64 nowMs = m_clock.monotonicMs();
    // The first sample after a start or a release only sets the baseline and publishes no speed.
    if (m_lastNetwork) {
        double dt = (nowMs - m_lastNetwork->timeMs) / 1000.0;
        // Example: samples 0.2 s apart with 1,000,000 new bytes give 2,000,000 B/s rather than
        // 5,000,000.
        if (dt <= shortestNetworkIntervalSeconds)
            dt = shortestNetworkIntervalSeconds;
        // A total that went down (a counter that wrapped, an interface that left) counts as no traffic.
        const auto speed = [dt](quint64 now, quint64 before) {
            return now < before ? 0.0 : double(now - before) / dt;
        };
        publish(this, m_downloadSpeed, speed(bytes->rx, m_lastNetwork->rx),
                &SystemMonitor::downloadSpeedChanged);
        publish(this, m_uploadSpeed, speed(bytes->tx, m_lastNetwork->tx), &SystemMonitor::uploadSpeedChanged);
    }
    // The baseline is replaced even after a counter went down, so the next interval is measured
    // from the lower total.
    m_lastNetwork = NetworkSample{bytes->rx, bytes->tx, nowMs};
}

void SystemMonitor::sampleCpu()
{
    const std::optional<platform::CpuTicks> ticks = m_sensors.cpuTicks();
    if (!ticks)
        return;
    // Example: used going from 300 to 350 while the total goes from 1000 to 1200 gives 50 / 200 =
    // 0.25. A total that did not advance publishes nothing but still replaces the baseline.
    if (m_lastTicks && ticks->total > m_lastTicks->total) {
        const quint64 busy = ticks->used < m_lastTicks->used ? 0 : ticks->used - m_lastTicks->used;
        publish(this, m_cpuUsage, double(busy) / double(ticks->total - m_lastTicks->total),
                &SystemMonitor::cpuUsageChanged);
    }
    m_lastTicks = TickSample{ticks->used, ticks->total};
}

} // namespace orvik
