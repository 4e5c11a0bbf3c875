#include "dock/look/PictureBounds.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace orvik {

namespace {

// Where there is no screen to ask (no display yet): an 8K monitor.
constexpr QSize noScreen(7680, 4320);

} // namespace

QSize PictureBounds::screenPixels(const QPaintDevice* device)
{
    const auto pixels = [](const QScreen* screen) {
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    };
    if (device && device->devType() == QInternal::Widget) {
        if (const QScreen* screen = static_cast<const QWidget*>(device)->screen())
            return pixels(screen);
    }
    QSize largest;
    if (qGuiApp) {
        for (const QScreen* screen : QGuiApplication::screens())
            largest = largest.expandedTo(pixels(screen));
    }
    return largest.isEmpty() ? noScreen : largest;
}

bool PictureBounds::fits(const QSize& pixels, const QPaintDevice* device)
{
    const QSize screen = screenPixels(device);
    return !pixels.isEmpty() && pixels.width() <= screen.width() && pixels.height() <= screen.height();
}

std::optional<QSize> PictureBounds::pixelsFor(const QSizeF& pixels, const QPaintDevice* device)
{
    if (!(pixels.width() <= largestSide && pixels.height() <= largestSide))
        return std::nullopt;
    const QSize whole(static_cast<int>(std::ceil(pixels.width())),
                      static_cast<int>(std::ceil(pixels.height())));
    if (!fits(whole, device))
        return std::nullopt;
    return whole;
}

} // namespace orvik
