#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <optional>

namespace orvik {

// The colours of the tray icon: its shapes filled with `fill`, each laid on an edge of
// `outline` (transparent: none).
struct MenuBarInk {
    QColor fill;
    QColor outline = Qt::transparent;
    friend bool operator==(const MenuBarInk&, const MenuBarInk&) = default;
};

// The ink that reads in the tray: the colour the tray names for its icons where it names one;
// else light for a desktop that asks for a dark look and dark for one that asks for a light
// look; else, where nothing tells what lies beneath the icon, light on a dark edge, which
// reads on dark and light trays alike.
MenuBarInk menuBarInk(const std::optional<QColor>& trayColor, std::optional<bool> darkScheme);

// The tray icon: a ring holding a short bar near its bottom with three dots above it, 18 × 18
// units (the edge, where there is one, within them). Trays do not tint it as they would a
// symbolic icon, hence the ink.
QImage menuBarImage(const MenuBarInk& ink, qreal devicePixelRatio);
QIcon menuBarIcon(const MenuBarInk& ink);

} // namespace orvik
