#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>

namespace orvik {

namespace platform {
class PowerSupplyWatch;
class SystemSensors;
} // namespace platform

// Samples the battery, memory, disk, network and CPU every 2 s for the gauge and network widgets,
// each only while some tile shows it: a tile holds a Need for what it shows. With nothing needed
// it keeps no timer.
//
// A machine without a battery (a desktop, a virtual machine) seldom gets one; so where the kernel
// reports changes of the power supplies, a reading that found no battery is not repeated at the
// interval but after such a report, and the 2 s readings resume once a battery is there.
class SystemMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCharging READ isCharging NOTIFY isChargingChanged)
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY cpuUsageChanged)
    Q_PROPERTY(double memoryUsage READ memoryUsage NOTIFY memoryUsageChanged)
    Q_PROPERTY(double memoryUsedGB READ memoryUsedGB NOTIFY memoryUsedGBChanged)
    Q_PROPERTY(double diskUsage READ diskUsage NOTIFY diskUsageChanged)
    Q_PROPERTY(double diskFreeGB READ diskFreeGB NOTIFY diskFreeGBChanged)
    Q_PROPERTY(double downloadSpeed READ downloadSpeed NOTIFY downloadSpeedChanged)
    Q_PROPERTY(double uploadSpeed READ uploadSpeed NOTIFY uploadSpeedChanged)

public:
    static constexpr int sampleIntervalMs = 2000;
    // How long the reports of power supplies are gathered before the battery is read: one device
    // coming brings several at once.
    static constexpr int reportGatherMs = 150;

    // What is sampled, in the order of a sample.
    enum class Source { battery, memory, disk, network, cpu };
    static constexpr int sourceCount = 5;

    // While it lives, its sources are sampled. Outliving the monitor is harmless.
    class Need {
    public:
        Need() = default;
        Need(Need&& other) noexcept;
        Need& operator=(Need&& other) noexcept;
        ~Need();
        Need(const Need&) = delete;
        Need& operator=(const Need&) = delete;

    private:
        friend class SystemMonitor;
        void release();
        QPointer<SystemMonitor> m_monitor;
        std::array<bool, sourceCount> m_sources{};
    };

    // Takes no sample before something is needed. Without a watch of the power supplies the
    // battery is read every 2 s, there or not.
    SystemMonitor(platform::Clock& clock, platform::SystemSensors& sensors, QObject* parent = nullptr);
    SystemMonitor(platform::Clock& clock, platform::SystemSensors& sensors,
                  platform::PowerSupplyWatch* powerSupplies, QObject* parent = nullptr);
    ~SystemMonitor() override;

    static SystemMonitor& shared();

    // Percent of the full charge; none without a battery.
    std::optional<qint64> batteryLevel() const { return m_batteryLevel; }
    bool isCharging() const { return m_isCharging; }
    // 0 to 1.
    double cpuUsage() const { return m_cpuUsage; }
    double memoryUsage() const { return m_memoryUsage; }
    // Gibibytes (2^30 bytes).
    double memoryUsedGB() const { return m_memoryUsedGB; }
    double diskUsage() const { return m_diskUsage; }
    // Decimal gigabytes (10^9 bytes).
    double diskFreeGB() const { return m_diskFreeGB; }
    // Bytes per second.
    double downloadSpeed() const { return m_downloadSpeed; }
    double uploadSpeed() const { return m_uploadSpeed; }

    // Samples `sources` from now on: those not sampled yet at once, then every 2 s.
    [[nodiscard]] Need need(std::initializer_list<Source> sources);
    bool isNeeded(Source source) const { return m_needs[size_t(source)] > 0; }
    // Whether the 2 s timer runs.
    bool isSampling() const { return m_timer != nullptr; }
    // Whether the battery is needed but, as none was found, read only after a report of the
    // power supplies.
    bool isAwaitingBattery() const;

    // Takes one sample of every needed source (but an awaited battery) and publishes what changed.
    void refresh();

signals:
    void batteryLevelChanged(std::optional<qint64> batteryLevel);
    void isChargingChanged(bool isCharging);
    void cpuUsageChanged(double cpuUsage);
    void memoryUsageChanged(double memoryUsage);
    void memoryUsedGBChanged(double memoryUsedGB);
    void diskUsageChanged(double diskUsage);
    void diskFreeGBChanged(double diskFreeGB);
    void downloadSpeedChanged(double downloadSpeed);
    void uploadSpeedChanged(double uploadSpeed);

private:
    struct NetworkSample {
        quint64 rx = 0;
        quint64 tx = 0;
        qint64 timeMs = 0;
    };
    struct TickSample {
        quint64 used = 0;
        quint64 total = 0;
    };

    void sample(Source source);
    void release(const std::array<bool, sourceCount>& sources);
    // Whether the source is read at each tick of the timer.
    bool isPolled(Source source) const;
    // Starts or stops the timer, and drops a gathering of reports no longer awaited.
    void reschedule();
    void powerSuppliesChanged();
    void sampleBattery();
    void sampleMemory();
    void sampleDisk();
    void sampleNetwork();
    void sampleCpu();

    platform::Clock& m_clock;
    platform::SystemSensors& m_sensors;
    QPointer<platform::PowerSupplyWatch> m_powerSupplies;
    std::optional<qint64> m_batteryLevel;
    bool m_isCharging = false;
    double m_cpuUsage = 0;
    double m_memoryUsage = 0;
    double m_memoryUsedGB = 0;
    double m_diskUsage = 0;
    double m_diskFreeGB = 0;
    double m_downloadSpeed = 0;
    double m_uploadSpeed = 0;
    std::optional<NetworkSample> m_lastNetwork;
    std::optional<TickSample> m_lastTicks;
    // How many needs hold each source.
    std::array<int, sourceCount> m_needs{};
    // The last battery reading found no battery at all.
    bool m_batteryMissing = false;
    std::unique_ptr<platform::ClockTimer> m_timer;
    std::unique_ptr<platform::ClockTimer> m_reportGathering;
};

} // namespace orvik
