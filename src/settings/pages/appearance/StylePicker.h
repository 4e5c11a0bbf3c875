#pragma once

#include "model/BackgroundStyle.h"
#include "settings/blocks/ChoiceTileRow.h"

#include <functional>

namespace orvik {

// The background style as three tiles, each with a miniature of its fill: "Glass (blur)" (the
// desktop picture under the translucent material), "Solid" and "Gradient".
class StylePicker : public ChoiceTileRow {
    Q_OBJECT
public:
    StylePicker(std::function<BackgroundStyle()> get, std::function<void(BackgroundStyle)> set,
                QWidget* parent = nullptr);

    static constexpr double miniatureHeight = 40;
    static constexpr double miniatureRadius = 9;
};

} // namespace orvik
