#pragma once

#include "platform/BluetoothReport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <memory>

namespace orvik::platform {

// The report from BlueZ ("org.bluez" on the system bus): every object it manages that is a
// connected device ("org.bluez.Device1", Connected) and has a battery ("org.bluez.Battery1").
// The name is the device's Alias (else its Name), the kind its Icon ("input-keyboard",
// "input-mouse", "audio-headset", ...), and the single battery Percentage is the main level.
// BlueZ gives one level per device, so the earbud and case levels are never present.
class BluezBluetoothReport final : public BluetoothReport {
public:
    static constexpr int defaultTimeoutMs = 1500;

    // On the system bus.
    BluezBluetoothReport();
    explicit BluezBluetoothReport(QDBusConnection bus, int timeoutMs = defaultTimeoutMs);
    ~BluezBluetoothReport() override;

    void fetch(std::function<void(QList<BluetoothReportDevice>)> done) override;

    // The devices in a reply to GetManagedObjects, in object-path order; empty for an error or
    // a reply of another shape.
    static QList<BluetoothReportDevice> devicesFromReply(const QDBusMessage& reply);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    // Parent of the calls in flight, so that none answers after this object is gone.
    std::unique_ptr<QObject> m_calls;
};

} // namespace orvik::platform
