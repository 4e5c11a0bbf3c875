#include "platform/Desktops.h"

namespace orvik::platform {

namespace {

class NoDesktops final : public Desktops {
public:
    bool isAvailable() const override { return false; }
    std::optional<std::uint64_t> currentDesktopID() const override { return std::nullopt; }
};

Desktops*& installedDesktops() {
    static Desktops* desktops = nullptr;
    return desktops;
}

} // namespace

Desktops& Desktops::shared() {
    static NoDesktops fallback;
    Desktops* desktops = installedDesktops();
    return desktops ? *desktops : fallback;
}

void Desktops::setShared(Desktops* desktops) {
    installedDesktops() = desktops;
}

} // namespace orvik::platform
