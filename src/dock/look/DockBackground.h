#pragma once

#include "model/DockSettings.h"

#include <QRectF>
#include <QRegion>

#include <optional>

class QPainter;

namespace orvik {

// The dock's background plate: a continuous-corner rounded rectangle filled by the settings'
// background style (glass, solid tint or gradient), with the border drawn inside its edge and
// an optional soft shadow below. Stateless; the dock view paints it behind its tiles and the
// settings window's miniature dock paints it with a smaller corner radius of its own.
struct DockBackground {
    // Shadow parameters of the plate: black at this opacity, blurred by this radius, moved down.
    static constexpr double shadowOpacity = 0.35;
    static constexpr double shadowRadius = 14;
    static constexpr double shadowOffsetY = 6;

    // Paints the plate into `plate` (device-independent pixels). `cornerRadius` replaces the
    // settings' `cornerRadius` when given. `isPreview` marks the settings window's preview, where
    // glass blends within the window rather than with what lies behind it.
    static void paint(QPainter& painter, const QRectF& plate, const DockSettings& settings, bool vertical,
                      bool isPreview, std::optional<double> cornerRadius = std::nullopt);

    // How far the plate's shadow reaches beyond the plate on each side (for damage regions and
    // panel headroom).
    static double shadowReach();

    // The area whose pixels differ when the plate moves from `before` to `after` (view
    // coordinates, shadow included). When the fill runs the same all along the dock and only
    // the plate's ends moved, as while the row magnifies, that is the two ends with their
    // corners; otherwise both plates.
    static QRegion changedArea(const QRectF& before, const QRectF& after, const DockSettings& settings,
                               bool vertical, std::optional<double> cornerRadius = std::nullopt);
};

} // namespace orvik
