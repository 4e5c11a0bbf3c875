#pragma once

#include <QCache>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/AppCatalog.h"

#include <functional>
#include <optional>

namespace orvik {

class DockStore;

namespace platform {
class FileKinds;
} // namespace platform

// Loads, caches and shapes every icon the dock draws. An app's icon is its custom image, else
// a matching image from the icon-pack folder, else its Icon= from the icon theme; a file or
// folder gets its custom image, else its MIME type's themed icon; the Trash has a full and an
// empty icon. Each path's icon is looked up once and kept until clear(), which the store calls
// whenever the custom icons or the icon-pack folder change, or until FileKinds forgets the path
// (a file gone from a stack's folder), which takes the pixels made from it along.
//
// Nothing here looks at a file or folder the dock shows: what a path is (a folder, a file of
// some type) comes from FileKinds, which the workers listing folders fill and which looks up on
// a worker what else is asked. Until it knows, a path's icon is guessed from its name, and
// drawn again once it knows. No picture is decoded here either: image files (the custom icons,
// the icon pack's, an app's Icon= given as a path) are read through FileWork, as any of them may
// lie on a mount that stops answering, and decoded on the picture workers, the theme's icon
// standing in meanwhile; the themes' pictures are read on those workers at the sizes drawn,
// within the pictures' budget; what is drawn before they are ready is drawn again once they are, and a
// picture beyond its budget gives way to the generic icon. App icons that could not be found are
// looked up again when the catalog reads apps again, or icons are installed in the icon themes:
// those that fell back to a generic one, or whose app now names another.
//
// Memory: the per-path icons are cheap handles (themed icons render lazily; custom and
// icon-pack images are kept at 256 px); pixels at the sizes actually drawn live in a cache
// bounded in bytes, so a folder of thousands of files cannot grow it without limit.
class IconCache : public QObject {
    Q_OBJECT
public:
    // Where the lookups read the store's custom icons and icon-pack folder, and the apps.
    struct Sources {
        std::function<QMap<QString, QString>()> customIcons;
        std::function<std::optional<QString>()> iconPackPath;
        platform::AppCatalog* catalog = nullptr;
        // What files and folders are; without it they are known by their names alone.
        platform::FileKinds* kinds = nullptr;
    };

    // Keys of the two Trash icons; they never collide with a path (paths are absolute).
    static inline const QString trashFullKey = QStringLiteral("::trash-full");
    static inline const QString trashEmptyKey = QStringLiteral("::trash-empty");

    // The icon-pack image extensions, in the order they are tried.
    static const QStringList& iconPackExtensions();

    // The side in points every cached icon is given.
    static constexpr int iconPoints = 256;

    explicit IconCache(Sources sources, qint64 pixelBudgetBytes = 48 * 1024 * 1024,
                       QObject* parent = nullptr);
    ~IconCache() override;

    // The process-wide cache on the shared store and app catalog; registers itself as the
    // store's icon-cache invalidator.
    static IconCache& shared();

    // --- Lookups -------------------------------------------------------------------------
    // The icon for `path`, never null; cached under the path.
    QIcon icon(const QString& path);
    // The custom or icon-pack image for `path`, or a null image when it has none, handed to `done`
    // on the GUI thread once read (not once `context` has gone). Not cached by itself: the files
    // are read as icon() reads them, through FileWork and on the picture workers.
    void customIcon(const QString& path, QObject* context, std::function<void(const QImage&)> done) const;
    // The full or empty Trash icon, never null; cached under its key.
    QIcon trashIcon(bool full);

    // The names tried in the icon-pack folder for an app, in order: its bundle id (the desktop
    // id without ".desktop"), its display name without a trailing ".desktop", and that name
    // lower-cased. Names that could leave the folder (containing "/" or NUL, or "." or "..")
    // and empty or repeated names are left out.
    static QStringList iconPackCandidates(const QString& bundleId, const QString& displayName);

    // --- Trimming ------------------------------------------------------------------------
    // The square crop around an image's opaque pixels (alpha above 160), cut to the image;
    // none when there is no opaque pixel or they lie in one row or one column.
    static std::optional<QRect> opaqueBounds(const QImage& image);
    // `image` cropped to its opaque bounds, or unchanged when it can't be trimmed.
    static QImage trimmed(const QImage& image);
    // The trimmed form of `path`'s icon, at least `side` pixels on its longer side (up to 256
    // points), cached under the path and drawn again only when a larger side is asked for.
    QImage trimmedIcon(const QString& path, int side);

    // --- Pixels for drawing --------------------------------------------------------------
    // `path`'s icon rendered to fit a square of `side` device pixels (stretched to a square
    // as every cached icon is). Served from the bounded pixel cache.
    QPixmap pixmap(const QString& path, int side);
    // The Trash icon at `side` device pixels.
    QPixmap trashPixmap(bool full, int side);
    // Pixels derived from the icons (e.g. an app icon in the common shape) under `key`, made
    // by `make` on a miss and kept in the same bounded cache; emptied by clear().
    QPixmap cachedPixels(const QString& key, const std::function<QImage()>& make);

    // The device-pixel size at which an icon of `side` pixels is rendered and cached: exact up
    // to 32, then rounded up to steps of 8, 16 and 32, so a magnifying dock reuses a few
    // renderings instead of making one per frame.
    static int bucketSide(int side);

    // --- Cache control -------------------------------------------------------------------
    // Empties both caches and the pixels made from them.
    void clear();
    int iconCount() const { return m_icons.size(); }
    int trimmedCount() const { return m_trimmedIcons.size(); }
    qint64 pixelBytes() const { return m_pixels.totalCost(); }
    qint64 pixelBudgetBytes() const { return m_pixels.maxCost(); }
    // How often an icon was looked up (cache misses of icon()), for tests.
    int lookups() const { return m_lookups; }
    // The paths whose icon is a stand-in until the catalog or FileKinds know more.
    int standInCount() const { return int(m_standIns.size()); }
    // Whether image files (custom, of the icon pack, or an app's own) or pictures of the themes
    // drawn are still being read.
    bool isLoading() const { return !m_loading.isEmpty() || !m_provisional.isEmpty(); }

    // The pixel density icons are rendered for when a raster must be kept (custom images,
    // trimmed icons): 1 or 2.
    static int rasterScale();

signals:
    // Icons left the caches: all of them (clear()), or those that apps and icons installed
    // since, or what is now known of files, replace. Views redraw and look them up again.
    void changed();

private:
    QIcon systemIcon(const QString& path, const QString& iconName);
    // The file of the custom icon the store keeps for `path`.
    std::optional<QString> storedCustomIconFile(const QString& path) const;
    // The image files that may hold `path`'s icon, in the order they are tried: its custom icon,
    // the icon pack's candidates, then the app's Icon= when it is a path.
    QStringList imageFiles(const QString& path, const std::optional<platform::AppEntry>& entry) const;
    void loadLater(const QString& path, const QStringList& files);
    void startLoads();
    void loaded(const QString& path, quint64 token, const QImage& image);
    void picturesArrived();
    QIcon fileIcon(const QString& path);
    // Forgets `paths`' icons and every pixel made from them, and says so.
    void forget(const QSet<QString>& paths);
    // Forgets what was made from `paths`' icons (trimmed forms, pixels); whether anything was.
    bool forgetDerived(const QSet<QString>& paths);
    void appsChanged();
    void iconThemesChanged();
    void kindsLearnt(const QStringList& paths);
    QIcon iconFromImage(const QImage& image) const;
    // `path`'s `icon` drawn into a square of `side`; made again once the pictures it waits for
    // have come, when it had to be made without them.
    QImage render(const QString& path, const QIcon& icon, int side);

    Sources m_sources;
    QHash<QString, QIcon> m_icons;
    struct Trimmed {
        QImage image;
        int renderedAt = 0; // the side the icon was drawn at before it was cut
    };
    QHash<QString, Trimmed> m_trimmedIcons;
    QCache<QString, QPixmap> m_pixels;
    // Paths whose icon is a stand-in: an app not known to the catalog or whose icon was not
    // found, a file or folder whose kind is not known yet.
    QSet<QString> m_standIns;
    // The Icon= of each app whose icon is cached, to see an app name another.
    QHash<QString, QString> m_appIconNames;
    // Image files waiting to be read (by path), and the paths being read with the token of
    // their reading (a path forgotten meanwhile takes nothing from it).
    QHash<QString, QStringList> m_toLoad;
    QHash<QString, quint64> m_loading;
    quint64 m_nextLoad = 0;
    bool m_loadScheduled = false;
    // Paths whose pixels (trimmed forms, renderings) were made while their theme pictures were
    // still being read.
    QSet<QString> m_provisional;
    int m_lookups = 0;
};

} // namespace orvik
