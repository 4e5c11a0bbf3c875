#pragma once

#include <QColor>

namespace orvik {

// The fixed interface colours shared by the dock's popovers, the file shelf and the settings
// window. Each is made once, on first use (thread-safe), and never changes.
struct UIPalette {
    // An opaque sRGB colour from components in 0…1.
    static QColor rgb(double red, double green, double blue);

    static const QColor& windowBackground();
    static const QColor& sidebarBackground();
    static const QColor& cardBackground();
    // White at opacity 0.07.
    static const QColor& cardStroke();
    static const QColor& accent();
};

} // namespace orvik
