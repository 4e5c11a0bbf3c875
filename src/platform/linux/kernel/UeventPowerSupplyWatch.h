#pragma once

#include "platform/PowerSupplyWatch.h"

#include <string_view>
#include <vector>

class QSocketNotifier;

namespace orvik::platform {

// Power supply changes from the kernel's device events (its uevent netlink socket), heard only
// from the kernel itself: any other sender is ignored. Where the socket cannot be made (a
// container or sandbox that forbids it) no change can be reported.
class UeventPowerSupplyWatch final : public PowerSupplyWatch {
    Q_OBJECT

public:
    // The kernel's own events are no longer than this; anything longer is not one of them.
    static constexpr std::size_t longestMessage = 8192;

    explicit UeventPowerSupplyWatch(QObject* parent = nullptr);
    ~UeventPowerSupplyWatch() override;

    bool canReportChanges() const override { return m_socket >= 0; }

    // Whether `message`, as one read from the socket, says that a power supply was added, removed
    // or changed: a header "action@devpath", then NUL-separated KEY=value fields, every one of
    // them ended by a NUL, with SUBSYSTEM=power_supply and an ACTION that repeats the header's.
    static bool reportsPowerSupplyChange(std::string_view message);

private:
    void readMessages();
    void closeSocket();

    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<char> m_buffer;
};

} // namespace orvik::platform
