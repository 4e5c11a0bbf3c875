#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace orvik {

// Soft drop shadows of rounded rectangles and capsules (the dock plate, badges, the glow of
// a running indicator). A shadow is blurred once per shape size class and colour and then
// drawn as nine slices, so painting it at 60 Hz costs a few image blits, never a blur.
class BlurredShadow {
public:
    // Draws the shadow of the continuous-corner rounded rect `rect` (radius `cornerRadius`) in
    // `color`, blurred by `blurRadius` points and moved by `offset`. The blur is a Gaussian of
    // standard deviation blurRadius / 2. Nothing is drawn for a transparent colour.
    static void drawRoundedRect(QPainter& painter, const QRectF& rect, double cornerRadius,
                                const QColor& color, double blurRadius, QPointF offset = {});

    // Blurs the alpha channel of an Alpha8 image in place with three box passes approximating a
    // Gaussian of standard deviation `sigma` pixels. Pixels outside the image count as
    // transparent.
    static void blurAlpha(QImage& alpha8, double sigma);

    // Empties the cache of rendered shadows (for tests and benchmarks).
    static void clearCache();
    static int cachedShadowCount();
};

} // namespace orvik
