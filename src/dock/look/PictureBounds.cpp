#include "dock/look/PictureBounds.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>

#include <algorithm>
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

QSize PictureBounds::bounded(const QSize& pixels, const QPaintDevice* device)
{
    const QSize screen = screenPixels(device);
    if (pixels.isEmpty() || (pixels.width() <= screen.width() && pixels.height() <= screen.height()))
        return pixels;
    const double shrink =
        std::min(double(screen.width()) / pixels.width(), double(screen.height()) / pixels.height());
    return QSize(std::clamp(static_cast<int>(std::floor(pixels.width() * shrink)), 1, screen.width()),
                 std::clamp(static_cast<int>(std::floor(pixels.height() * shrink)), 1, screen.height()));
}

} // namespace orvik
