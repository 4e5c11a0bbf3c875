#pragma once

#include "model/IndicatorStyle.h"
#include "settings/blocks/ChoiceTileRow.h"

#include <QColor>

#include <functional>

namespace orvik {

// The running-app indicator's style as four tiles, each showing the mark on a dark plate in
// the current indicator colour: "Dot", "Line", "Glow" and "None" (a "no" sign instead).
class IndicatorStylePicker : public ChoiceTileRow {
    Q_OBJECT
public:
    IndicatorStylePicker(std::function<IndicatorStyle()> get, std::function<void(IndicatorStyle)> set,
                         const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Recolours the miniatures.
    void setColor(const QColor& color);

    static constexpr double miniatureHeight = 30;

private:
    QColor m_color;
};

} // namespace orvik
