#pragma once

#include "platform/BluetoothReport.h"
#include "platform/Clock.h"
#include "system/NeededPoll.h"
#include "widgets/BluetoothDevice.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

// The connected Bluetooth devices that report a battery level, for the Bluetooth widget. It asks
// every 45 s, and on refresh(), but only while the dock has a Bluetooth widget; without one it
// keeps no timer.
class BluetoothMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<orvik::BluetoothDevice> devices READ devices NOTIFY devicesChanged)

public:
    static constexpr int refreshIntervalMs = 45000;

    // `hasBluetoothWidget` answers whether the dock holds a Bluetooth widget now. Starts the
    // first report at once when it does.
    BluetoothMonitor(platform::Clock& clock, platform::BluetoothReport& report,
                     std::function<bool()> hasBluetoothWidget, QObject* parent = nullptr);
    ~BluetoothMonitor() override;

    static BluetoothMonitor& shared();
    // The shared monitor if something asked for it already, else null: a dock without its
    // tile never makes it, nor loads what it talks to.
    static BluetoothMonitor* sharedIfMade();

    // In name order.
    const QList<BluetoothDevice>& devices() const { return m_devices; }
    bool isLoading() const { return m_isLoading; }

    // Starts a report unless one is running or the dock has no Bluetooth widget.
    void refresh();

    // The devices of a report that give a level, with their symbols, in name order.
    static QList<BluetoothDevice> devicesFromReport(const QList<platform::BluetoothReportDevice>& report);
    // A level text such as "70%" or "55 %"; nothing for anything else.
    static std::optional<qint64> parsePercent(const QJsonValue& value);
    // The main level, else the lower earbud level, else the case level.
    static std::optional<qint64> levelOf(const platform::BluetoothReportDevice& device);
    static QString symbolFor(const QJsonValue& minorType, const QString& name);

signals:
    void devicesChanged(const QList<orvik::BluetoothDevice>& devices);

private:
    void apply(const QList<platform::BluetoothReportDevice>& report);

    platform::Clock& m_clock;
    platform::BluetoothReport& m_report;
    std::function<bool()> m_hasBluetoothWidget;
    QList<BluetoothDevice> m_devices;
    bool m_isLoading = false;
    NeededPoll m_poll;
};

} // namespace orvik

Q_DECLARE_METATYPE(orvik::BluetoothDevice)
