// The kernel's device events as the power supply watch takes them: which messages report a change
// of a power supply, and that a message sent to the watch's socket by another process is dropped
// however well it is made.
#include "platform/linux/kernel/UeventPowerSupplyWatch.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <string>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// The parts of a message, each ended by a NUL as the kernel ends them.
std::string uevent(std::initializer_list<std::string> parts)
{
    std::string message;
    for (const std::string& part : parts)
        message += part + '\0';
    return message;
}

const std::string batteryPath = "/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0";

std::string batteryEvent(const std::string& action, const std::string& extra = {})
{
    return uevent({action + '@' + batteryPath, "ACTION=" + action, "DEVPATH=" + batteryPath,
                   "SUBSYSTEM=power_supply", "POWER_SUPPLY_NAME=BAT0", "POWER_SUPPLY_TYPE=Battery",
                   "POWER_SUPPLY_MODEL_NAME=" + extra, "SEQNUM=4711"});
}

TEST(UeventPowerSupplyWatchTest, OnlyWellMadeEventsOfPowerSuppliesCount)
{
    const std::string change = batteryEvent("change");
    const std::string lengthOfChange(UeventPowerSupplyWatch::longestMessage - change.size(), 'x');
    const std::string usbPath = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    struct Case {
        const char* name;
        std::string message;
        bool counts;
    };
    const Case cases[] = {
        {"a battery added", batteryEvent("add"), true},
        {"a battery changed", change, true},
        {"a battery removed", batteryEvent("remove"), true},
        {"a charger plugged in",
         uevent({"change@/devices/LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00/power_supply/AC", "ACTION=change",
                 "DEVPATH=/devices/LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00/power_supply/AC",
                 "SUBSYSTEM=power_supply", "POWER_SUPPLY_ONLINE=1", "SEQNUM=4712"}),
         true},
        {"a value holding '='", batteryEvent("change", "a=b"), true},
        {"as long as the kernel's may be", batteryEvent("change", lengthOfChange), true},

        {"a USB device added",
         uevent({"add@" + usbPath, "ACTION=add", "DEVPATH=" + usbPath, "SUBSYSTEM=usb", "SEQNUM=1"}), false},
        {"a subsystem that only begins the same",
         uevent({"add@/devices/x", "ACTION=add", "SUBSYSTEM=power_supply_x"}), false},
        {"a driver bound to a power supply",
         uevent({"bind@/devices/x", "ACTION=bind", "SUBSYSTEM=power_supply"}), false},
        {"an action that differs from the header's",
         uevent({"add@/devices/x", "ACTION=remove", "SUBSYSTEM=power_supply"}), false},
        {"no action field", uevent({"add@/devices/x", "SUBSYSTEM=power_supply"}), false},
        {"the subsystem given twice, power supply first",
         uevent({"add@/devices/x", "ACTION=add", "SUBSYSTEM=power_supply", "SUBSYSTEM=net"}), false},
        {"the subsystem given twice, power supply last",
         uevent({"add@/devices/x", "ACTION=add", "SUBSYSTEM=net", "SUBSYSTEM=power_supply"}), false},
        {"the action given twice",
         uevent({"add@/devices/x", "ACTION=add", "ACTION=add", "SUBSYSTEM=power_supply"}), false},
        {"a header without '@'", uevent({"add/devices/x", "ACTION=add", "SUBSYSTEM=power_supply"}), false},
        {"a device path that is not one", uevent({"add@x", "ACTION=add", "SUBSYSTEM=power_supply"}), false},
        {"a header alone", uevent({"add@" + batteryPath}), false},

        {"empty", std::string(), false},
        {"a lone NUL", std::string(1, '\0'), false},
        {"not ended by a NUL", change.substr(0, change.size() - 1), false},
        {"cut inside a field", change.substr(0, change.find("SUBSYSTEM=") + 12), false},
        {"cut after the action", change.substr(0, change.find("DEVPATH=")), false},
        {"one byte longer than the kernel's may be", batteryEvent("change", lengthOfChange + 'x'), false},
        {"an empty field", uevent({"add@/devices/x", "ACTION=add", "", "SUBSYSTEM=power_supply"}), false},
        {"a field without '='", uevent({"add@/devices/x", "ACTION=add", "junk", "SUBSYSTEM=power_supply"}),
         false},
        {"a key in lower case", uevent({"add@/devices/x", "ACTION=add", "subsystem=power_supply"}), false},
        {"udev's own message of the same event",
         "libudev" + std::string(1, '\0') + "\xfe\xed\xca\xfe" + change, false},
        {"bytes without a meaning", std::string("\xff\x00@\x00=\x00\x01", 7), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UeventPowerSupplyWatch::reportsPowerSupplyChange(c.message), c.counts) << c.name;
}

// The netlink port and queued bytes of this process's socket in the kernel's group of device
// events, from the kernel's table of netlink sockets matched against the process's descriptors.
struct SocketState {
    quint32 port = 0;
    qint64 queuedBytes = 0;
};

std::optional<SocketState> ueventSocketOfThisProcess()
{
    QSet<quint64> inodes;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System)) {
        struct stat info {};
        if (::stat(QFile::encodeName(descriptors.filePath(name)).constData(), &info) == 0 &&
            S_ISSOCK(info.st_mode))
            inodes.insert(info.st_ino);
    }
    QFile table(QStringLiteral("/proc/net/netlink"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    table.readLine(); // the heading
    // sk Eth Pid Groups Rmem Wmem Dump Locks Drops Inode
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields[1].toInt() != NETLINK_KOBJECT_UEVENT ||
            (fields[3].toUInt(nullptr, 16) & 1) == 0 || !inodes.contains(fields[9].toULongLong()))
            continue;
        return SocketState{fields[2].toUInt(), fields[4].toLongLong()};
    }
    return std::nullopt;
}

TEST(UeventPowerSupplyWatchTest, AnEventFromAnotherProcessIsReadAndDropped)
{
    UeventPowerSupplyWatch watch;
    if (!watch.canReportChanges())
        GTEST_SKIP() << "the kernel's device events cannot be heard here";
    const std::optional<SocketState> socket = ueventSocketOfThisProcess();
    ASSERT_TRUE(socket);
    QSignalSpy changed(&watch, &PowerSupplyWatch::changed);

    // A process with network administration rights may send to a socket's own port; the watch
    // must not take that for the kernel. (Sending to the kernel's group would reach every
    // listener on the machine.) Without those rights the kernel refuses the send and there is
    // nothing to drop.
    const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    ASSERT_GE(sender, 0);
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    to.nl_pid = socket->port;
    const std::string message = batteryEvent("add");
    ASSERT_TRUE(UeventPowerSupplyWatch::reportsPowerSupplyChange(message));
    const ssize_t sent = ::sendto(sender, message.data(), message.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const int sendError = errno;
    ::close(sender);
    if (sent < 0 && sendError == EPERM)
        GTEST_SKIP() << "only a privileged process may send to another netlink socket here";
    ASSERT_EQ(sent, ssize_t(message.size()));

    // Read, not merely left waiting in the queue.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            const std::optional<SocketState> now = ueventSocketOfThisProcess();
            return now && now->queuedBytes == 0;
        },
        5000));
    EXPECT_EQ(changed.size(), 0);
}

} // namespace
} // namespace orvik::platform
