#include "platform/linux/themes/ThemeIconEngine.h"

#include "platform/linux/themes/IconThemeLookup.h"
#include "platform/linux/themes/ImageFile.h"

#include <QCache>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace orvik::platform {
namespace {

QCache<QString, QPixmap>& smallPictures()
{
    // About sixty pictures of 64 pixels.
    static QCache<QString, QPixmap> pictures(1024 * 1024);
    return pictures;
}

// The file of the theme icon `name` for pictures of `size`; empty for an empty size or a name no
// theme has.
QString fileFor(const QString& name, const QSize& size)
{
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    return IconThemeLookup::shared().find(name, std::max(size.width(), size.height()));
}

} // namespace

QIcon ThemeIconEngine::icon(const QString& name)
{
    if (!IconThemeLookup::shared().contains(name)) {
        return {};
    }
    return QIcon(new ThemeIconEngine(name));
}

ThemeIconEngine::ThemeIconEngine(QString name)
    : m_name(std::move(name))
{
}

QImage ThemeIconEngine::read(const QString& file, const QSize& size)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (!size.isValid() || size.isEmpty() ||
        (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
         suffix != QLatin1String("xpm"))) {
        return {};
    }
    // The format named, never guessed: guessing asks every image plugin installed, and loads
    // them all for good.
    ImageFile::Reading reading;
    reading.format = suffix.toLatin1();
    reading.fitInto = size;
    return ImageFile::read(file, reading);
}

QImage ThemeIconEngine::unsharedPicture(const QString& name, const QSize& size)
{
    const QString file = fileFor(name, size);
    return file.isEmpty() ? QImage() : read(file, size);
}

QPixmap ThemeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QString file = fileFor(m_name, size);
    if (file.isEmpty()) {
        return {};
    }
    const int side = std::max(size.width(), size.height());
    // Small pictures are shared by every icon of the name: a folder of a hundred text files
    // reads the text icon once. Large ones are the caller's to keep.
    const QString key = QStringLiteral("%1x%2|%3").arg(size.width()).arg(size.height()).arg(file);
    QPixmap normal;
    if (const QPixmap* kept = smallPictures().object(key)) {
        normal = *kept;
    } else {
        normal = QPixmap::fromImage(read(file, size));
        if (!normal.isNull() && side <= largestSharedSide) {
            smallPictures().insert(key, new QPixmap(normal), qsizetype(normal.width()) * normal.height() * 4);
        }
    }
    if (mode == QIcon::Normal || normal.isNull()) {
        return normal;
    }
    // Disabled and selected looks as the style draws them for any pixmap.
    return QIcon(normal).pixmap(normal.size(), mode, state);
}

void ThemeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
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
    return new ThemeIconEngine(m_name);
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
