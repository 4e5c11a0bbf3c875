#include "dock/icons/IconCache.h"

#include "model/DockStore.h"
#include "platform/AppBundle.h"
#include "platform/AppCatalog.h"
#include "platform/files/FileName.h"
#include "platform/folders/FileKinds.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/PictureFiles.h"
#include "platform/linux/themes/Pictures.h"
#include "platform/linux/themes/Symbols.h"
#include "platform/linux/themes/ThemeIconEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

// The picture in `bytes`, read from `file`, stretched to a square of `side` pixels as every cached
// icon is.
QImage decodeIcon(const QString& file, const QByteArray& bytes, int side)
{
    // Read as its ending says when that names a format a theme uses, without asking every image
    // plugin; anything else, or a file its ending misnames, as its bytes tell.
    const QString suffix = QFileInfo(file).suffix().toLower();
    platform::ImageFile::Reading reading;
    if (suffix == QLatin1String("png") || suffix == QLatin1String("svg") || suffix == QLatin1String("xpm")) {
        reading.format = suffix.toLatin1();
    }
    reading.guessOnFailure = true;
    reading.fitInto = QSize(side, side);
    QImage image = platform::ImageFile::decode(bytes, reading);
    if (image.isNull()) {
        return image;
    }
    if (image.size() != QSize(side, side)) {
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The first picture of `files` that draws, read through FileWork (any of them may lie on a mount
// that stops answering) and decoded on the picture workers at the size every icon is kept at.
void readFirstPicture(const QStringList& files, QObject* context, std::function<void(const QImage&)> done)
{
    platform::PictureFiles::first(
        files,
        [side = IconCache::iconPoints * IconCache::rasterScale()](
            const QString& file, const QByteArray& bytes) { return decodeIcon(file, bytes, side); },
        context, std::move(done));
}

const QString genericApp = QStringLiteral("application-x-executable");
const QString genericFile = QStringLiteral("text-x-generic");
const QString genericFolder = QStringLiteral("folder");

// The theme icon drawn for `path` when the picture of `name` cannot be (beyond its budget,
// broken): the generic icon of what the path is.
QString genericIconFor(const QString& path, const QString& name)
{
    QString generic;
    if (platform::isAppBundle(path)) {
        generic = genericApp;
    } else if (path.startsWith(QLatin1String("::"))) {
        return {}; // the Trash's own icons
    } else if (name.startsWith(QLatin1String("folder")) || name.startsWith(QLatin1String("user-"))) {
        generic = genericFolder;
    } else {
        generic = genericFile;
    }
    return generic == name ? QString() : generic;
}

QIcon themeIcon(const QString& name, const QString& path)
{
    if (name.isEmpty()) {
        return {};
    }
    platform::ensureIconThemeFallbacks();
    QIcon icon = platform::ThemeIconEngine::icon(name, genericIconFor(path, name));
    if (icon.isNull()) {
        // Older entries write "Icon=foo.png" for a themed name.
        for (const char* suffix : {".png", ".svg", ".xpm"}) {
            if (name.endsWith(QLatin1String(suffix))) {
                icon =
                    platform::ThemeIconEngine::icon(name.chopped(4), genericIconFor(path, name.chopped(4)));
                break;
            }
        }
    }
    return icon;
}

QIcon firstThemeIcon(std::initializer_list<QString> names, const QString& path)
{
    for (const QString& name : names) {
        QIcon icon = themeIcon(name, path);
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
{
    if (m_sources.catalog) {
        connect(m_sources.catalog, &platform::AppCatalog::changed, this, &IconCache::appsChanged);
        connect(m_sources.catalog, &platform::AppCatalog::iconsChanged, this, &IconCache::iconThemesChanged);
    }
    if (m_sources.kinds) {
        connect(m_sources.kinds, &platform::FileKinds::learnt, this, &IconCache::kindsLearnt);
        // A file gone from the folder that showed it takes its icon and pixels along.
        connect(m_sources.kinds, &platform::FileKinds::forgotten, this,
                [this](const QStringList& paths) { forget(QSet<QString>(paths.cbegin(), paths.cend())); });
    }
    connect(&platform::Pictures::shared(), &platform::Pictures::arrived, this, &IconCache::picturesArrived);
}

IconCache::~IconCache() = default;

IconCache& IconCache::shared()
{
    static IconCache* cache = [] {
        DockStore& store = DockStore::shared();
        auto* made = new IconCache(Sources{[&store] { return store.customIcons(); },
                                           [&store] { return store.iconPackPath(); },
                                           &platform::AppCatalog::shared(), &platform::FileKinds::shared()});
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
        if (platform::isSingleFileName(name) && !names.contains(name)) {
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

std::optional<QString> IconCache::storedCustomIconFile(const QString& path) const
{
    if (!m_sources.customIcons) {
        return std::nullopt;
    }
    const QMap<QString, QString> custom = m_sources.customIcons();
    const auto it = custom.constFind(path);
    if (it == custom.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QStringList IconCache::imageFiles(const QString& path, const std::optional<platform::AppEntry>& entry) const
{
    QStringList files;
    if (const std::optional<QString> custom = storedCustomIconFile(path)) {
        files << *custom;
    }
    // The icon pack serves apps only.
    if (!platform::isAppBundle(path)) {
        return files;
    }
    const std::optional<QString> pack = m_sources.iconPackPath ? m_sources.iconPackPath() : std::nullopt;
    if (pack && !pack->isEmpty()) {
        const QString bundleId = entry ? entry->desktopId : QString();
        QString displayName = entry ? entry->name : QString();
        if (displayName.isEmpty()) {
            displayName = platform::appDisplayName(path);
        }
        const QDir folder(*pack);
        for (const QString& name : iconPackCandidates(bundleId, displayName)) {
            for (const QString& extension : iconPackExtensions()) {
                files << folder.filePath(name + QLatin1Char('.') + extension);
            }
        }
    }
    if (entry && QFileInfo(entry->iconName).isAbsolute()) {
        files << entry->iconName;
    }
    return files;
}

void IconCache::customIcon(const QString& path, QObject* context,
                           std::function<void(const QImage&)> done) const
{
    std::optional<platform::AppEntry> entry;
    if (m_sources.catalog && platform::isAppBundle(path)) {
        entry = m_sources.catalog->entryForPath(path);
    }
    QStringList files = imageFiles(path, entry);
    // An absolute Icon= is the app's own icon, not a custom one.
    if (entry && QFileInfo(entry->iconName).isAbsolute()) {
        files.removeLast();
    }
    readFirstPicture(files, context, std::move(done));
}

void IconCache::loadLater(const QString& path, const QStringList& files)
{
    m_toLoad.insert(path, files);
    m_loading.insert(path, m_nextLoad++);
    if (m_loadScheduled) {
        return;
    }
    // What one paint asks for is read in one go.
    m_loadScheduled = true;
    QTimer::singleShot(0, this, &IconCache::startLoads);
}

void IconCache::startLoads()
{
    m_loadScheduled = false;
    const QHash<QString, QStringList> toLoad = std::exchange(m_toLoad, {});
    for (auto it = toLoad.cbegin(); it != toLoad.cend(); ++it) {
        // A file on a mount that stopped answering holds up its own path only, and no thread here.
        readFirstPicture(it.value(), this,
                         [this, path = it.key(), token = m_loading.value(it.key())](const QImage& image) {
                             loaded(path, token, image);
                         });
    }
}

void IconCache::loaded(const QString& path, quint64 token, const QImage& image)
{
    const auto loading = m_loading.constFind(path);
    if (loading == m_loading.cend() || *loading != token) {
        return; // forgotten meanwhile: looked up afresh
    }
    m_loading.erase(loading);
    if (image.isNull()) {
        return; // the theme's icon stays
    }
    // In place before anyone is told, so that readers find the image at once.
    m_icons.insert(path, iconFromImage(image));
    // Known now for good, unless the app is not in the catalog yet.
    if (!m_sources.catalog || !platform::isAppBundle(path) || m_sources.catalog->entryForPath(path)) {
        m_standIns.remove(path);
    }
    forgetDerived({path});
    emit changed();
}

void IconCache::picturesArrived()
{
    // What was drawn without its picture is drawn again; and views that draw theme icons
    // themselves draw them again.
    forgetDerived(std::exchange(m_provisional, {}));
    emit changed();
}

QIcon IconCache::iconFromImage(const QImage& image) const
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(1.0);
    return QIcon(pixmap);
}

QIcon IconCache::systemIcon(const QString& path, const QString& iconName)
{
    if (!platform::isAppBundle(path)) {
        const QIcon icon = fileIcon(path);
        return icon.isNull() ? placeholderIcon() : icon;
    }
    // An Icon= given as a path is read on a worker (imageFiles); a generic icon stands in.
    QIcon icon;
    if (!QFileInfo(iconName).isAbsolute()) {
        icon = themeIcon(iconName, path);
    }
    if (icon.isNull()) {
        // Not known yet, or its icon not installed yet: looked up again when either changes.
        m_standIns.insert(path);
        icon = firstThemeIcon({genericApp}, path);
    }
    return icon.isNull() ? placeholderIcon() : icon;
}

QIcon IconCache::fileIcon(const QString& path)
{
    std::optional<platform::FileKind> kind;
    if (m_sources.kinds) {
        kind = m_sources.kinds->kind(path);
        if (!kind) {
            m_sources.kinds->ask(path);
            m_standIns.insert(path);
        }
    }
    bool folder = path.endsWith(QLatin1Char('/'));
    QString mimeType;
    if (kind && kind->exists) {
        folder = folder || kind->isDirectory;
        mimeType = kind->mimeType;
    } else {
        // By the name alone. A folder item that is missing (an unmounted drive, a deleted
        // folder) still looks like a folder, as does a name without an ending until more is known.
        const QString name = QFileInfo(path).fileName();
        const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(name);
        if (!byName.isEmpty()) {
            mimeType = byName.constFirst().name();
        } else if (!name.contains(QLatin1Char('.'))) {
            folder = true;
        }
    }
    if (folder) {
        return firstThemeIcon({folderIconName(path), genericFolder}, path);
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForName(
        mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType);
    return firstThemeIcon({mime.iconName(), mime.genericIconName(), genericFile}, path);
}

void IconCache::forget(const QSet<QString>& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    bool forgotten = false;
    for (const QString& path : paths) {
        forgotten = m_icons.remove(path) || forgotten;
        m_standIns.remove(path);
        m_appIconNames.remove(path);
        m_toLoad.remove(path);
        m_loading.remove(path);
        m_provisional.remove(path);
    }
    forgotten = forgetDerived(paths) || forgotten;
    if (forgotten) {
        emit changed();
    }
}

bool IconCache::forgetDerived(const QSet<QString>& paths)
{
    bool forgotten = false;
    for (const QString& path : paths) {
        forgotten = m_trimmedIcons.remove(path) || forgotten;
    }
    // Pixels are kept under keys that end in the path they were made from, after a '|' or a ':'.
    // Each place after one is looked up among the paths: comparing every key with every path
    // took seconds when thousands of icons arrived together.
    const QList<QString> keys = m_pixels.keys();
    for (const QString& key : keys) {
        for (qsizetype at = 0; at < key.size(); ++at) {
            const QChar c = key.at(at);
            if ((c == QLatin1Char('|') || c == QLatin1Char(':')) && paths.contains(key.sliced(at + 1))) {
                m_pixels.remove(key);
                forgotten = true;
                break;
            }
        }
    }
    return forgotten;
}

void IconCache::appsChanged()
{
    QSet<QString> stale;
    for (auto it = m_appIconNames.cbegin(); it != m_appIconNames.cend(); ++it) {
        QString iconName;
        if (const auto entry = m_sources.catalog->entryForPath(it.key())) {
            iconName = entry->iconName;
        }
        if (iconName != it.value() || m_standIns.contains(it.key())) {
            stale.insert(it.key());
        }
    }
    forget(stale);
}

void IconCache::iconThemesChanged()
{
    platform::refreshIconThemes();
    forget(QSet<QString>(m_standIns));
}

void IconCache::kindsLearnt(const QStringList& paths)
{
    QSet<QString> cached;
    for (const QString& path : paths) {
        if (m_icons.contains(path)) {
            cached.insert(path);
        }
    }
    forget(cached);
}

QIcon IconCache::icon(const QString& path)
{
    const auto it = m_icons.constFind(path);
    if (it != m_icons.constEnd()) {
        return *it;
    }
    ++m_lookups;
    std::optional<platform::AppEntry> entry;
    if (platform::isAppBundle(path)) {
        if (m_sources.catalog) {
            entry = m_sources.catalog->entryForPath(path);
        }
        m_appIconNames.insert(path, entry ? entry->iconName : QString());
        if (!entry) {
            // Looked up again once the catalog knows the app.
            m_standIns.insert(path);
        }
    }
    // Image files, the custom one first, are read on the workers; the theme's icon stands in.
    const QIcon result = systemIcon(path, entry ? entry->iconName : QString());
    const QStringList files = imageFiles(path, entry);
    if (!files.isEmpty()) {
        loadLater(path, files);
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
    QIcon icon = themeIcon(full ? QStringLiteral("user-trash-full") : QStringLiteral("user-trash"), key);
    if (icon.isNull()) {
        icon =
            platform::Symbols::icon(full ? QStringLiteral("trash.fill") : QStringLiteral("trash"), Qt::white);
    }
    m_icons.insert(key, icon);
    return icon;
}

QImage IconCache::render(const QString& path, const QIcon& icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (icon.isNull()) {
        return image;
    }
    QPixmap source;
    if (!icon.name().isEmpty()) {
        // A theme icon: its picture is read on a worker; until it is ready another size of it,
        // or nothing, stands in, and the rendering is made again once it is.
        const platform::Pictures::Picture picture = platform::ThemeIconEngine::picture(
            icon.name(), genericIconFor(path, icon.name()), QSize(side, side));
        if (picture.state == platform::Pictures::State::waiting) {
            m_provisional.insert(path);
        }
        source = picture.pixmap;
    } else {
        source = icon.pixmap(QSize(side, side), 1.0);
    }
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

QImage IconCache::trimmedIcon(const QString& path, int side)
{
    const int largest = iconPoints * rasterScale();
    side = std::clamp(side, 1, largest);
    const auto longer = [](const QImage& image) { return std::max(image.width(), image.height()); };
    const auto it = m_trimmedIcons.constFind(path);
    if (it != m_trimmedIcons.constEnd() && (longer(it->image) >= side || it->renderedAt >= largest)) {
        return it->image;
    }
    // Drawn just large enough that the part it shows is at least `side`: a second time, larger,
    // when the icon's margins took too much of the first.
    const QIcon source = icon(path);
    int renderedAt = std::min(bucketSide(side), largest);
    QImage result = trimmed(render(path, source, renderedAt));
    if (longer(result) > 0 && longer(result) < side && renderedAt < largest) {
        renderedAt = std::min(largest, bucketSide((renderedAt * side + longer(result) - 1) / longer(result)));
        result = trimmed(render(path, source, renderedAt));
    }
    m_trimmedIcons.insert(path, Trimmed{result, renderedAt});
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
    return cachedPixels(key, [&] { return render(path, icon(path), bucket); });
}

QPixmap IconCache::trashPixmap(bool full, int side)
{
    const int bucket = bucketSide(side);
    const QString key = QStringLiteral("trash|%1|%2").arg(bucket).arg(full ? trashFullKey : trashEmptyKey);
    const QString& iconKey = full ? trashFullKey : trashEmptyKey;
    return cachedPixels(key, [&] { return render(iconKey, trashIcon(full), bucket); });
}

void IconCache::clear()
{
    m_icons.clear();
    m_trimmedIcons.clear();
    m_pixels.clear();
    m_standIns.clear();
    m_appIconNames.clear();
    m_toLoad.clear();
    m_loading.clear();
    m_provisional.clear();
    emit changed();
}

} // namespace orvik
