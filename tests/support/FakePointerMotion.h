#pragma once

#include "platform/PointerMotion.h"

#include <functional>

namespace orvik::test {

// Pointer motion the test reports by hand; counts how often a poller asked to be woken.
class FakePointerMotion final : public platform::PointerMotion {
public:
    bool canReportMotion() const override { return available; }
    void notifyOnNextMotion(std::function<void()> moved) override
    {
        m_moved = std::move(moved);
        ++waits;
    }
    void cancelMotionNotification() override { m_moved = nullptr; }

    bool isWaiting() const { return static_cast<bool>(m_moved); }
    // The pointer moved: wakes the waiting poller, once.
    void move()
    {
        if (!m_moved)
            return;
        std::function<void()> moved = std::move(m_moved);
        m_moved = nullptr;
        moved();
    }

    bool available = true;
    int waits = 0;

private:
    std::function<void()> m_moved;
};

} // namespace orvik::test
