#include "platform/Desktops.h"

#include <QPointer>

namespace orvik::platform {

namespace {

// What shared() hands out: it forwards to the backend installed with setShared(), so that a
// reference taken before the backend was installed (by the store, say) still reaches it.
class SharedDesktops final : public Desktops {
public:
    bool isAvailable() const override { return m_backend && m_backend->isAvailable(); }
    std::optional<std::uint64_t> currentDesktopID() const override
    {
        return m_backend ? m_backend->currentDesktopID() : std::nullopt;
    }

    void setBackend(Desktops* backend)
    {
        if (m_backend)
            disconnect(m_backend, nullptr, this, nullptr);
        m_backend = backend;
        if (m_backend)
            connect(m_backend, &Desktops::currentDesktopChanged, this, &Desktops::currentDesktopChanged);
        emit currentDesktopChanged();
    }

private:
    QPointer<Desktops> m_backend;
};

SharedDesktops& sharedDesktops()
{
    static SharedDesktops desktops;
    return desktops;
}

} // namespace

Desktops& Desktops::shared()
{
    return sharedDesktops();
}

void Desktops::setShared(Desktops* desktops)
{
    if (desktops == &sharedDesktops())
        return;
    sharedDesktops().setBackend(desktops);
}

} // namespace orvik::platform
