#include "platform/linux/kernel/UeventPowerSupplyWatch.h"

#include "platform/LogCategories.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// The multicast group the kernel sends its device events to (udev's own group is 2).
constexpr unsigned kernelEventGroup = 1;

bool isUeventKey(std::string_view key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool isCountedAction(std::string_view action)
{
    return action == "add" || action == "remove" || action == "change";
}

} // namespace

UeventPowerSupplyWatch::UeventPowerSupplyWatch(QObject* parent)
    : PowerSupplyWatch(parent)
    , m_buffer(longestMessage)
{
    m_socket = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (m_socket < 0) {
        qCInfo(lcPlatform) << "Power supplies are read at an interval: no kernel device events:"
                           << std::strerror(errno);
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kernelEventGroup;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        qCInfo(lcPlatform)
            << "Power supplies are read at an interval: cannot join the kernel's device events:"
            << std::strerror(errno);
        closeSocket();
        return;
    }
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UeventPowerSupplyWatch::readMessages);
}

UeventPowerSupplyWatch::~UeventPowerSupplyWatch()
{
    closeSocket();
}

void UeventPowerSupplyWatch::closeSocket()
{
    // This may run inside the notifier's own signal, so it goes later; disabled, it no longer
    // looks at the descriptor.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        std::exchange(m_notifier, nullptr)->deleteLater();
    }
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
}

bool UeventPowerSupplyWatch::reportsPowerSupplyChange(std::string_view message)
{
    // The kernel ends every part, the last one too, with a NUL; a message without it was cut.
    if (message.empty() || message.size() > longestMessage || message.back() != '\0')
        return false;
    message.remove_suffix(1);

    const std::size_t headerEnd = message.find('\0');
    if (headerEnd == std::string_view::npos)
        return false;
    const std::string_view header = message.substr(0, headerEnd);
    const std::size_t at = header.find('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view action = header.substr(0, at);
    const std::string_view devicePath = header.substr(at + 1);
    if (!isCountedAction(action) || devicePath.empty() || devicePath.front() != '/')
        return false;

    std::optional<std::string_view> fieldAction;
    std::optional<std::string_view> subsystem;
    std::string_view fields = message.substr(headerEnd + 1);
    for (;;) {
        const std::size_t end = fields.find('\0');
        const std::string_view field = fields.substr(0, end);
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos || !isUeventKey(field.substr(0, equals)))
            return false;
        const std::string_view key = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        // A key given twice is no event of the kernel's; which of the two to believe is unknowable.
        if (key == "ACTION" && std::exchange(fieldAction, value))
            return false;
        if (key == "SUBSYSTEM" && std::exchange(subsystem, value))
            return false;
        if (end == std::string_view::npos)
            break;
        fields.remove_prefix(end + 1);
    }
    return subsystem == "power_supply" && fieldAction == action;
}

void UeventPowerSupplyWatch::readMessages()
{
    bool changed = false;
    for (;;) {
        sockaddr_nl sender{};
        iovec part{m_buffer.data(), m_buffer.size()};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof sender;
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        const ssize_t size = ::recvmsg(m_socket, &header, 0);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            // Events that did not fit the socket's queue are lost; any of them may have been
            // about a power supply.
            if (errno == ENOBUFS) {
                changed = true;
                continue;
            }
            // The socket is broken for good: a reader that waited for reports must read at its
            // interval from now on, and learns so from one last report.
            qCWarning(lcPlatform) << "Kernel device events stopped:" << std::strerror(errno);
            closeSocket();
            emit this->changed();
            return;
        }
        // Another process may send to this socket directly; only the kernel's word counts.
        if (header.msg_namelen != sizeof sender || sender.nl_family != AF_NETLINK || sender.nl_pid != 0)
            continue;
        if ((header.msg_flags & MSG_TRUNC) != 0)
            continue;
        if (reportsPowerSupplyChange(std::string_view(m_buffer.data(), std::size_t(size))))
            changed = true;
    }
    if (changed)
        emit this->changed();
}

} // namespace orvik::platform
