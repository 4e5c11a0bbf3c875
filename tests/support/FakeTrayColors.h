#pragma once

#include "platform/TrayColors.h"

namespace orvik::test {

// A tray whose icon colour the test names, or none.
class FakeTrayColors final : public platform::TrayColors {
    Q_OBJECT

public:
    std::optional<std::uint32_t> iconColor() const override { return m_color; }
    void setIconColor(std::optional<std::uint32_t> color)
    {
        if (color == m_color)
            return;
        m_color = color;
        emit iconColorChanged();
    }

private:
    std::optional<std::uint32_t> m_color;
};

} // namespace orvik::test
