#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace orvik {

// The tray icon: a ring holding a short bar near its bottom with three dots above it, 18 × 18
// units, drawn in one colour. Panels do not tint it, so it is drawn light for a dark panel and
// dark for a light one.
QImage menuBarImage(const QColor& ink, qreal devicePixelRatio);
QIcon menuBarIcon(bool darkPanel);

// The ink for a panel of that darkness.
QColor menuBarInk(bool darkPanel);

} // namespace orvik
