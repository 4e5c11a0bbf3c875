// The kernel's device events as the power supply watch reads them from its netlink socket: the
// input is one message. One that is counted must hold what makes it a power supply's event.
#include "platform/linux/kernel/UeventPowerSupplyWatch.h"

#include "support/FuzzEnvironment.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    if (!platform::UeventPowerSupplyWatch::reportsPowerSupplyChange(message))
        return 0;
    using namespace std::string_view_literals;
    if (size > platform::UeventPowerSupplyWatch::longestMessage || message.back() != '\0' ||
        message.find("\0SUBSYSTEM=power_supply\0"sv) == std::string_view::npos)
        std::abort();
    return 0;
}
