#include "platform/WindowSystem.h"

namespace orvik::platform {

namespace {

class NoWindowSystem final : public WindowSystem {
public:
    bool isAvailable() const override { return false; }
    QList<WindowInfo> windows() const override { return {}; }
    QList<std::uint32_t> stackingOrder() const override { return {}; }
    std::uint32_t activeWindow() const override { return 0; }
    void activateWindow(std::uint32_t) override {}
    void closeWindow(std::uint32_t) override {}
    void minimizeWindow(std::uint32_t) override {}
};

WindowSystem*& installedWindowSystem()
{
    static WindowSystem* windowSystem = nullptr;
    return windowSystem;
}

} // namespace

WindowSystem& WindowSystem::shared()
{
    static NoWindowSystem fallback;
    WindowSystem* windowSystem = installedWindowSystem();
    return windowSystem ? *windowSystem : fallback;
}

WindowSystem* WindowSystem::installed()
{
    return installedWindowSystem();
}

void WindowSystem::setShared(WindowSystem* windowSystem)
{
    installedWindowSystem() = windowSystem;
}

} // namespace orvik::platform
