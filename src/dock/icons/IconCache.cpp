#include "dock/icons/IconCache.h"

#include "model/DockStore.h"
#include "platform/AppBundle.h"
#include "platform/AppCatalog.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "platform/linux/themes/Symbols.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

bool isSafeFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Reads an image file, stretched to a square of `side` pixels as every cached icon is.
std::optional<QImage> loadImage(const QString& file, int side)
{
    // Only regular files: a named pipe posing as an image would block the read forever.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        return std::nullopt;
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    reader.setScaledSize(QSize(side, side));
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    if (image.size() != QSize(side, side)) {
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon themeIcon(const QString& name)
{
    if (name.isEmpty()) {
        return {};
    }
    platform::ensureIconThemeFallbacks();
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        // Older entries write "Icon=foo.png" for a themed name.
        for (const char* suffix : {".png", ".svg", ".xpm"}) {
            if (name.endsWith(QLatin1String(suffix))) {
                icon = QIcon::fromTheme(name.chopped(4));
                break;
            }
        }
    }
    return icon;
}

QIcon firstThemeIcon(std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        QIcon icon = themeIcon(name);
        if (!icon.isNull()) {
            return icon;
        }
    }
    return {};
}

// The icons of the user's special folders, as file managers show them.
QString folderIconName(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto is = [&](QStandardPaths::StandardLocation location) {
        const QString dir = QStandardPaths::writableLocation(location);
        return !dir.isEmpty() && QDir::cleanPath(dir) == clean;
    };
    if (is(QStandardPaths::HomeLocation)) {
        return QStringLiteral("user-home");
    }
    if (is(QStandardPaths::DesktopLocation)) {
        return QStringLiteral("user-desktop");
    }
    if (is(QStandardPaths::DownloadLocation)) {
        return QStringLiteral("folder-download");
    }
    if (is(QStandardPaths::DocumentsLocation)) {
        return QStringLiteral("folder-documents");
    }
    if (is(QStandardPaths::MusicLocation)) {
        return QStringLiteral("folder-music");
    }
    if (is(QStandardPaths::PicturesLocation)) {
        return QStringLiteral("folder-pictures");
    }
    if (is(QStandardPaths::MoviesLocation)) {
        return QStringLiteral("folder-videos");
    }
    return QStringLiteral("folder");
}

// The last resort when no theme is installed: a plain rounded tile, so a tile never shows
// nothing at all.
QIcon placeholderIcon()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 136));
    painter.drawRoundedRect(QRectF(6, 6, 52, 52), 12, 12);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

const QStringList& IconCache::iconPackExtensions()
{
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("icns"),
                                        QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("heic"), QStringLiteral("webp")};
    return extensions;
}

IconCache::IconCache(Sources sources, qint64 pixelBudgetBytes, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_pixels(static_cast<qsizetype>(std::max<qint64>(pixelBudgetBytes, 1)))
{}

IconCache::~IconCache() = default;

IconCache& IconCache::shared()
{
    static IconCache* cache = [] {
        DockStore& store = DockStore::shared();
        auto* made = new IconCache(Sources{[&store] { return store.customIcons(); },
                                           [&store] { return store.iconPackPath(); },
                                           &platform::AppCatalog::shared()});
        store.setIconCachesInvalidator([made] { made->clear(); });
        return made;
    }();
    return *cache;
}

int IconCache::rasterScale()
{
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return std::clamp(static_cast<int>(std::ceil(ratio)), 1, 2);
}

int IconCache::bucketSide(int side)
{
    side = std::max(side, 1);
    const auto roundUp = [](int value, int step) { return (value + step - 1) / step * step; };
    if (side <= 32) {
        return side;
    }
    if (side <= 128) {
        return roundUp(side, 8);
    }
    if (side <= 256) {
        return roundUp(side, 16);
    }
    return roundUp(side, 32);
}

QStringList IconCache::iconPackCandidates(const QString& bundleId, const QString& displayName)
{
    QStringList names;
    const auto add = [&](QString name) {
        if (isSafeFileName(name) && !names.contains(name)) {
            names << name;
        }
    };
    QString id = bundleId;
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(8);
    }
    add(id);
    QString name = displayName;
    if (name.endsWith(QLatin1String(".desktop"))) {
        name.chop(8);
    }
    add(name);
    add(name.toLower());
    return names;
}

std::optional<QImage> IconCache::customIcon(const QString& path) const
{
    const int side = iconPoints * rasterScale();
    if (m_sources.customIcons) {
        const QMap<QString, QString> custom = m_sources.customIcons();
        const auto it = custom.constFind(path);
        if (it != custom.constEnd()) {
            if (auto image = loadImage(*it, side)) {
                return image;
            }
        }
    }
    // The icon pack serves apps only.
    if (!platform::isAppBundle(path) || !m_sources.iconPackPath) {
        return std::nullopt;
    }
    const std::optional<QString> pack = m_sources.iconPackPath();
    if (!pack || pack->isEmpty()) {
        return std::nullopt;
    }
    QString bundleId;
    QString displayName;
    if (m_sources.catalog) {
        if (const auto entry = m_sources.catalog->entryForPath(path)) {
            bundleId = entry->desktopId;
            displayName = entry->name;
        }
    }
    if (displayName.isEmpty()) {
        displayName = platform::appDisplayName(path);
    }
    const QDir folder(*pack);
    for (const QString& name : iconPackCandidates(bundleId, displayName)) {
        for (const QString& extension : iconPackExtensions()) {
            if (auto image = loadImage(folder.filePath(name + QLatin1Char('.') + extension), side)) {
                return image;
            }
        }
    }
    return std::nullopt;
}

QIcon IconCache::iconFromImage(const QImage& image) const
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(1.0);
    return QIcon(pixmap);
}

QIcon IconCache::systemIcon(const QString& path) const
{
    QIcon icon;
    if (platform::isAppBundle(path)) {
        QString iconName;
        if (m_sources.catalog) {
            if (const auto entry = m_sources.catalog->entryForPath(path)) {
                iconName = entry->iconName;
            }
        }
        if (QFileInfo(iconName).isAbsolute()) {
            if (auto image = loadImage(iconName, iconPoints * rasterScale())) {
                icon = iconFromImage(*image);
            }
        } else {
            icon = themeIcon(iconName);
        }
        if (icon.isNull()) {
            icon = firstThemeIcon({QStringLiteral("application-x-executable")});
        }
    } else {
        const QFileInfo info(path);
        // A folder item that is missing (an unmounted drive, a deleted folder) still looks
        // like a folder.
        if (info.isDir() || path.endsWith(QLatin1Char('/'))) {
            icon = firstThemeIcon({folderIconName(path), QStringLiteral("folder")});
        } else {
            const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
            icon =
                firstThemeIcon({mime.iconName(), mime.genericIconName(), QStringLiteral("text-x-generic")});
        }
    }
    return icon.isNull() ? placeholderIcon() : icon;
}

QIcon IconCache::icon(const QString& path)
{
    const auto it = m_icons.constFind(path);
    if (it != m_icons.constEnd()) {
        return *it;
    }
    ++m_lookups;
    QIcon result;
    if (auto custom = customIcon(path)) {
        result = iconFromImage(*custom);
    } else {
        result = systemIcon(path);
    }
    m_icons.insert(path, result);
    return result;
}

QIcon IconCache::trashIcon(bool full)
{
    const QString& key = full ? trashFullKey : trashEmptyKey;
    const auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd()) {
        return *it;
    }
    ++m_lookups;
    QIcon icon = themeIcon(full ? QStringLiteral("user-trash-full") : QStringLiteral("user-trash"));
    if (icon.isNull()) {
        icon =
            platform::Symbols::icon(full ? QStringLiteral("trash.fill") : QStringLiteral("trash"), Qt::white);
    }
    m_icons.insert(key, icon);
    return icon;
}

QImage IconCache::render(const QIcon& icon, int side) const
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (icon.isNull()) {
        return image;
    }
    const QPixmap source = icon.pixmap(QSize(side, side), 1.0);
    if (source.isNull()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every icon is a square of the cached size, whatever its source's shape.
    painter.drawPixmap(QRect(0, 0, side, side), source);
    return image;
}

std::optional<QRect> IconCache::opaqueBounds(const QImage& input)
{
    if (input.isNull()) {
        return std::nullopt;
    }
    const QImage image = input.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    int minColumn = w;
    int maxColumn = -1;
    int minRow = h;
    int maxRow = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (line[x * 4 + 3] > 160) {
                minColumn = std::min(minColumn, x);
                maxColumn = std::max(maxColumn, x);
                minRow = std::min(minRow, y);
                maxRow = std::max(maxRow, y);
            }
        }
    }
    if (!(minColumn < maxColumn && minRow < maxRow)) {
        return std::nullopt;
    }
    const double side = std::max(maxColumn - minColumn + 1, maxRow - minRow + 1);
    const double centerX = (minColumn + maxColumn + 1) / 2.0;
    const double centerY = (minRow + maxRow + 1) / 2.0;
    const QRectF square(centerX - side / 2.0, centerY - side / 2.0, side, side);
    const QRectF cut = square.intersected(QRectF(0, 0, w, h));
    // Expand to whole pixels.
    const int left = static_cast<int>(std::floor(cut.left()));
    const int top = static_cast<int>(std::floor(cut.top()));
    const int right = static_cast<int>(std::ceil(cut.right()));
    const int bottom = static_cast<int>(std::ceil(cut.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

QImage IconCache::trimmed(const QImage& image)
{
    const auto bounds = opaqueBounds(image);
    if (!bounds) {
        return image;
    }
    const QImage cropped = image.copy(*bounds);
    return cropped.isNull() ? image : cropped;
}

QImage IconCache::trimmedIcon(const QString& path)
{
    const auto it = m_trimmedIcons.constFind(path);
    if (it != m_trimmedIcons.constEnd()) {
        return *it;
    }
    const QImage result = trimmed(render(icon(path), iconPoints * rasterScale()));
    m_trimmedIcons.insert(path, result);
    return result;
}

QPixmap IconCache::cachedPixels(const QString& key, const std::function<QImage()>& make)
{
    if (const QPixmap* hit = m_pixels.object(key)) {
        return *hit;
    }
    const QImage image = make ? make() : QImage();
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    const QPixmap result = *pixmap;
    const qsizetype cost = std::max<qsizetype>(1, qsizetype(image.width()) * image.height() * 4);
    // An entry larger than the whole budget is not kept; the caller still gets its pixels.
    m_pixels.insert(key, pixmap, cost);
    return result;
}

QPixmap IconCache::pixmap(const QString& path, int side)
{
    const int bucket = bucketSide(side);
    const QString key = QStringLiteral("plain|%1|%2").arg(bucket).arg(path);
    return cachedPixels(key, [&] { return render(icon(path), bucket); });
}

QPixmap IconCache::trashPixmap(bool full, int side)
{
    const int bucket = bucketSide(side);
    const QString key = QStringLiteral("trash|%1|%2").arg(bucket).arg(full ? trashFullKey : trashEmptyKey);
    return cachedPixels(key, [&] { return render(trashIcon(full), bucket); });
}

void IconCache::clear()
{
    m_icons.clear();
    m_trimmedIcons.clear();
    m_pixels.clear();
    emit cleared();
}

} // namespace orvik
