/*
 * Draws a named theme icon through the shared picture store, as a QIconEngine. icon() hands out an
 * engine only for names the lookup contains. Each pixmap request looks up the file for the asked
 * size, tries a second name when the first picture failed, and leaves disabled and selected looks
 * to the style. paint() scales the request by the device's pixel ratio and centres the result in
 * the target rectangle.
 */
#include "platform/linux/themes/ThemeIconEngine.h"

#include "platform/linux/themes/IconThemeLookup.h"

#include <QPainter>

#include <algorithm>

namespace orvik::platform {
namespace {

// The file of the theme icon `name` for pictures of `size`; empty for an empty size or a name no
// theme has.
QString fileFor(const QString& name, const QSize& size)
{
    // Empty names and invalid or zero-area sizes get no file.
    if (name.isEmpty() || !size.isValid() || size.isEmpty()) {
        return {};
    }
    // The lookup takes one side, the larger, so a 64x32 request asks for 64-pixel icons.
    return IconThemeLookup::shared().find(name, std::max(size.width(), size.height()));
}

} // namespace

QIcon ThemeIconEngine::icon(const QString& name, const QString& fallback)
{
    if (!IconThemeLookup::shared().contains(name)) {
        return {};
    }
    // A fallback equal to the name is dropped, so the same name is never tried twice.
    return QIcon(new ThemeIconEngine(name, fallback == name ? QString() : fallback));
}

ThemeIconEngine::ThemeIconEngine(QString name, QString fallback)
    : m_name(std::move(name))
    , m_fallback(std::move(fallback))
{
}

QImage ThemeIconEngine::read(const QString& file, const QSize& size)
{
    return Pictures::read(file, size, ImageFile::smallBudget());
}

Pictures::Picture ThemeIconEngine::picture(const QString& name, const QString& fallback, QSize size)
{
    Pictures::Picture picture = Pictures::shared().picture(fileFor(name, size), size);
    // The fallback is tried only when the first picture failed; any other state is returned as it
    // is.
    if (picture.state == Pictures::State::failed && !fallback.isEmpty() && fallback != name) {
        return Pictures::shared().picture(fileFor(fallback, size), size);
    }
    return picture;
}

QPixmap ThemeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QPixmap normal = picture(m_name, m_fallback, size).pixmap;
    if (mode == QIcon::Normal || normal.isNull()) {
        return normal;
    }
    // Disabled and selected looks as the style draws them for any pixmap.
    return QIcon(normal).pixmap(normal.size(), mode, state);
}

void ThemeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // A painter without a device is drawn at ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Asks in device pixels: a 16x16 rect at ratio 2 asks for 32x32. Setting the ratio then makes
    // the pixmap 16x16 logical pixels, centred in rect.
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    if (picture.isNull()) {
        return;
    }
    picture.setDevicePixelRatio(ratio);
    const QSize shown = picture.deviceIndependentSize().toSize();
    const QRect target(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2,
                       shown.width(), shown.height());
    painter->drawPixmap(target, picture);
}

QSize ThemeIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine* ThemeIconEngine::clone() const
{
    return new ThemeIconEngine(m_name, m_fallback);
}

QString ThemeIconEngine::key() const
{
    return QStringLiteral("orvik.theme");
}

bool ThemeIconEngine::isNull()
{
    // Made only for names a theme has (icon()); one removed since draws nothing.
    return m_name.isEmpty();
}

} // namespace orvik::platform
