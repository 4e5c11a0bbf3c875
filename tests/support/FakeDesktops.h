#pragma once

#include "platform/Desktops.h"

namespace orvik::test {

// Desktops whose availability and active desktop a test sets; setting another desktop emits
// the change signal.
class FakeDesktops : public platform::Desktops {
public:
    explicit FakeDesktops(std::optional<std::uint64_t> current = std::nullopt, bool available = true)
        : m_current(current)
        , m_available(available) {}

    bool isAvailable() const override { return m_available; }
    std::optional<std::uint64_t> currentDesktopID() const override {
        return m_available ? m_current : std::nullopt;
    }

    void setAvailable(bool available) { m_available = available; }
    void setCurrent(std::optional<std::uint64_t> id) {
        if (id == m_current)
            return;
        m_current = id;
        emit currentDesktopChanged();
    }

private:
    std::optional<std::uint64_t> m_current;
    bool m_available;
};

} // namespace orvik::test
