#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace orvik {

// The translucent dark "heads-up" material behind glass surfaces (the glass dock plate, the
// settings window's background-style picker, the window-preview panel). X11 offers no
// portable behind-window blur, so the material is a dark translucent fill with a faint sheen;
// a compositor that blurs behind the panel (KWin's blur-behind region) makes it real glass.
struct VisualEffectBlur {
    enum class BlendingMode {
        // Blends with what lies behind the window (the dock on the desktop).
        behindWindow,
        // Blends with the window's own content (the settings window's preview).
        withinWindow,
    };

    static QColor materialColor(BlendingMode mode);

    // Fills `shape` with the material.
    static void paint(QPainter& painter, const QPainterPath& shape, BlendingMode mode);
};

} // namespace orvik
