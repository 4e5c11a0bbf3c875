#pragma once

#include "platform/WiFi.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace orvik::platform {

// Wi-Fi through NetworkManager on the system bus. The machine has Wi-Fi when NetworkManager
// lists a device of the Wi-Fi type; its power is NetworkManager's "WirelessEnabled" switch.
// NetworkManager absent, silent past the time-out, or without a Wi-Fi device: no Wi-Fi.
class NetworkManagerWiFi final : public WiFi {
public:
    static constexpr int defaultTimeoutMs = 1500;

    // On the system bus.
    NetworkManagerWiFi();
    explicit NetworkManagerWiFi(QDBusConnection bus, int timeoutMs = defaultTimeoutMs);
    ~NetworkManagerWiFi() override;

    void readPower(std::function<void(std::optional<bool>)> done) override;
    void setPower(bool on) override;

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    // Parent of the calls in flight, so that none answers after this object is gone.
    std::unique_ptr<QObject> m_calls;
};

} // namespace orvik::platform
