#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace orvik::platform {

// One connected Bluetooth device as the report describes it. The levels and the kind keep the
// report's own shapes (a level is a text such as "70%"); a member the report leaves out is null.
struct BluetoothReportDevice {
    // The device's hardware address: two devices never share it, even when they share a name.
    QString address;
    QString name;
    QJsonValue minorType;
    QJsonValue batteryLevelMain;
    QJsonValue batteryLevelLeft;
    QJsonValue batteryLevelRight;
    QJsonValue batteryLevelCase;
};

// The machine's report of its connected Bluetooth devices.
class BluetoothReport {
public:
    virtual ~BluetoothReport() = default;

    // Gathers the report without blocking and calls `done` once, on the GUI thread, with the
    // devices; an empty list when there is no Bluetooth service or it does not answer in time.
    // `done` is not called when the report object is destroyed first.
    virtual void fetch(std::function<void(QList<BluetoothReportDevice>)> done) = 0;
};

} // namespace orvik::platform
