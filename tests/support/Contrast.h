#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orvik::test {

// The contrast ratio of two colours as WCAG defines it: 1 for the same luminance, 21 for black
// on white; 3 is the least a symbol needs to be told apart from what lies around it.
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well a symbol drawn in `cell` reads against `background`: the contrast that its `pixels`
// most distinct pixels reach at least (1 when fewer differ at all). A stray pixel or two of
// antialiasing does not make a symbol readable.
inline double symbolContrast(const QImage& cell, const QColor& background, int pixels = 20)
{
    std::vector<double> ratios;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x)
            ratios.push_back(contrastRatio(cell.pixelColor(x, y), background));
    }
    if (ratios.size() < size_t(pixels))
        return 1;
    std::nth_element(ratios.begin(), ratios.begin() + (pixels - 1), ratios.end(), std::greater<>());
    return ratios[size_t(pixels - 1)];
}

// `image` laid over a plain `background`, opaque.
inline QImage over(const QImage& image, const QColor& background)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    QImage laid(image.size(), QImage::Format_RGB32);
    laid.fill(background);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor top = straight.pixelColor(x, y);
            const double a = top.alphaF();
            laid.setPixelColor(x, y,
                               QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                                                float(top.greenF() * a + background.greenF() * (1 - a)),
                                                float(top.blueF() * a + background.blueF() * (1 - a))));
        }
    }
    return laid;
}

} // namespace orvik::test
