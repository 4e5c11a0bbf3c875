#pragma once

#include <QString>

namespace orvik {

// A connected Bluetooth device with its battery level, as the Bluetooth widget shows it.
struct BluetoothDevice {
    // Identifies the device in lists: its hardware address, so two devices of one name stay two.
    QString id;
    QString name;
    // Percent.
    qint64 level = 0;
    // The symbol name drawn for the device's kind, such as "keyboard" or "airpodspro".
    QString symbol;

    friend bool operator==(const BluetoothDevice&, const BluetoothDevice&) = default;
};

} // namespace orvik
