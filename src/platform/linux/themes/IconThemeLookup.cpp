/*
 * Resolves an icon name and size to a file path. find() compares Qt's icon settings with those the
 * caches were built under, drops everything when they differ, and answers from m_found or from
 * search(). search() tries the theme chain (chain() orders the themes, theme() reads each once
 * through readTheme(), findInTheme() picks a folder), then the unthemed pixmaps folders, then
 * shorter forms of the name. A Theme keeps its index.theme directories in file order and, per
 * search-path root, either a mapped cache or which directories exist, so later lookups look only
 * at candidate files.
 */
#include "platform/linux/themes/IconThemeLookup.h"

#include "platform/files/FileName.h"
#include "platform/folders/MountTable.h"
#include "platform/linux/themes/IconThemeCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <algorithm>
#include <climits>

namespace orvik::platform {
namespace {

// Also the order of preference when one folder holds several formats of an icon.
const char* const extensions[] = {".png", ".svg", ".xpm"};

// The most of an index.theme file that is read: the largest themes' files are a few hundred
// kilobytes.
constexpr qint64 largestIndex = 4 * 1024 * 1024;

// The groups of an index.theme file, as key-value pairs; comments and blank lines skipped. The file
// is read whole and then split: reading it a line at a time made a buffer of 16 KiB for each of
// hicolor's 3,000 lines.
QHash<QString, QHash<QString, QString>> readIndex(const QString& file)
{
    QHash<QString, QHash<QString, QString>> groups;
    QFile index(file);
    if (!index.open(QIODevice::ReadOnly)) {
        return groups;
    }
    // Read at its own size: a buffer of the largest size would be made, and cleared, for each file.
    const QByteArray text = index.read(std::min(index.size(), largestIndex));
    // Lines before the first group header have no group and are dropped.
    QHash<QString, QString>* group = nullptr;
    for (const QByteArray& bytes : text.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A group named twice adds to the same map; a key repeated later replaces the earlier
            // value.
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 also drops lines with an empty key, such as "=x".
        if (group && equals > 0) {
            group->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return groups;
}

QStringList listValue(const QString& value)
{
    QStringList items;
    // "a, ,b" gives a and b: items empty after trimming are dropped.
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty()) {
            items << trimmed;
        }
    }
    return items;
}

int intValue(const QHash<QString, QString>& group, const char* key, int fallback)
{
    bool ok = false;
    // A missing key gives an empty string, which fails toInt and so yields the fallback, as does
    // any non-number.
    const int value = group.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

QString existingFile(const QString& base)
{
    // Tries png, then svg, then xpm, looking at the disk for each.
    for (const char* extension : extensions) {
        const QString file = base + QLatin1String(extension);
        if (QFileInfo(file).isFile()) {
            return file;
        }
    }
    return {};
}

} // namespace

IconThemeLookup& IconThemeLookup::shared()
{
    static IconThemeLookup lookup;
    return lookup;
}

// A Threshold directory of size 48 and threshold 2 matches 46 to 50 pixels.
bool IconThemeLookup::Directory::matches(int pixels) const
{
    switch (kind) {
    case Kind::Fixed:
        return pixels == size;
    case Kind::Scalable:
        return minSize <= pixels && pixels <= maxSize;
    case Kind::Threshold:
        return size - threshold <= pixels && pixels <= size + threshold;
    }
    return false;
}

// Zero inside the range matches() uses, otherwise how far outside it: a Threshold directory of
// 48±2 is 6 from 40, a Fixed one of 32 is 8 from 40.
int IconThemeLookup::Directory::distance(int pixels) const
{
    int low = size;
    int high = size;
    if (kind == Kind::Scalable) {
        low = minSize;
        high = maxSize;
    } else if (kind == Kind::Threshold) {
        low = size - threshold;
        high = size + threshold;
    }
    if (pixels < low) {
        return low - pixels;
    }
    return pixels > high ? pixels - high : 0;
}

void IconThemeLookup::reload()
{
    // The fallback folders are judged again at the next search, so their mounts are checked
    // afresh.
    m_themes.clear();
    m_found.clear();
    m_fallbackFolders.reset();
}

std::optional<IconThemeLookup::Theme> IconThemeLookup::readTheme(const QString& name,
                                                                  const QStringList& searchPaths)
{
    Theme theme;
    QStringList roots;
    QString indexFile;
    // One mount table is read for all search paths.
    const MountTable mounts = MountTable::current();
    for (const QString& path : searchPaths) {
        const QString root = QDir(path).filePath(name);
        // A theme folder on a mount that may stop answering, or a link to one, is left out: a
        // look at it could hold the GUI thread for good.
        if (mounts.leadsOntoStallingMount(root) || !QFileInfo(root).isDir()) {
            continue;
        }
        roots << root;
        // The first index.theme found describes the theme; its icons may lie in every root.
        if (indexFile.isEmpty() && QFileInfo(root + QStringLiteral("/index.theme")).isFile()) {
            indexFile = root + QStringLiteral("/index.theme");
        }
    }
    // A theme with no index.theme in any root does not exist; theme() stores that and does not
    // look again.
    if (indexFile.isEmpty()) {
        return std::nullopt;
    }
    const QHash<QString, QHash<QString, QString>> index = readIndex(indexFile);
    const QHash<QString, QString> header = index.value(QStringLiteral("Icon Theme"));
    theme.parents = listValue(header.value(QStringLiteral("Inherits")));
    QStringList directories = listValue(header.value(QStringLiteral("Directories")));
    directories << listValue(header.value(QStringLiteral("ScaledDirectories")));
    for (const QString& path : std::as_const(directories)) {
        const auto group = index.constFind(path);
        // A directory with no group, one naming "..", or one listed twice is skipped, so
        // directoryIndex and directories stay in step.
        if (group == index.constEnd() || path.contains(QLatin1String("..")) || theme.directoryIndex.contains(path)) {
            continue;
        }
        Directory directory;
        directory.path = path;
        const int scale = std::max(1, intValue(*group, "Scale", 1));
        // Size=24 with Scale=2 gives 48; MinSize and MaxSize then default to 48 and Threshold to
        // 4.
        directory.size = intValue(*group, "Size", 0) * scale;
        // A missing or non-positive Size leaves the directory out.
        if (directory.size <= 0) {
            continue;
        }
        directory.minSize = intValue(*group, "MinSize", directory.size / scale) * scale;
        directory.maxSize = intValue(*group, "MaxSize", directory.size / scale) * scale;
        directory.threshold = intValue(*group, "Threshold", 2) * scale;
        // Any other or missing Type keeps the default Threshold kind.
        const QString type = group->value(QStringLiteral("Type"));
        if (type == QLatin1String("Fixed")) {
            directory.kind = Kind::Fixed;
        } else if (type == QLatin1String("Scalable")) {
            directory.kind = Kind::Scalable;
        }
        theme.directoryIndex.insert(path, int(theme.directories.size()));
        theme.directories << directory;
    }
    QStringList directoryPaths;
    for (const Directory& directory : std::as_const(theme.directories)) {
        directoryPaths << directory.path;
    }
    for (const QString& path : std::as_const(roots)) {
        Root root;
        root.path = path;
        // A cache older than any of these directories is refused; the root then records which of
        // them exist, in the order of theme.directories, which fileIn indexes by.
        root.cache = IconThemeCache::open(path, directoryPaths);
        if (!root.cache) {
            for (const QString& directory : std::as_const(directoryPaths)) {
                root.present << QFileInfo(path + QLatin1Char('/') + directory).isDir();
            }
        }
        theme.roots << root;
    }
    return theme;
}

const IconThemeLookup::Theme* IconThemeLookup::theme(const QString& name)
{
    auto it = m_themes.find(name);
    if (it == m_themes.end()) {
        // A theme that cannot be read is stored as nullopt, so it is not looked for again until
        // reload.
        it = m_themes.insert(name, readTheme(name, m_settings.searchPaths));
    }
    return it->has_value() ? &**it : nullptr;
}

QStringList IconThemeLookup::chain()
{
    QStringList themes;
    // Depth first, each theme once: a theme's parents come before its siblings'.
    const auto visit = [&](const auto& self, const QString& name) -> void {
        if (name.isEmpty() || themes.contains(name)) {
            return;
        }
        // A theme that cannot be read is skipped together with its parents.
        const Theme* found = theme(name);
        if (!found) {
            return;
        }
        themes << name;
        for (const QString& parent : found->parents) {
            self(self, parent);
        }
    };
    // A user theme A inheriting B and C, with B inheriting hicolor, gives A, B, hicolor, C, then
    // the fallback theme's own chain.
    visit(visit, m_settings.theme);
    visit(visit, m_settings.fallbackTheme);
    visit(visit, QStringLiteral("hicolor"));
    return themes;
}

QString IconThemeLookup::findInTheme(const Theme& theme, const QString& name, int pixels) const
{
    // What the roots' caches know of the name, by root and directory.
    QList<QHash<int, quint16>> cached(theme.roots.size());
    for (qsizetype r = 0; r < theme.roots.size(); ++r) {
        if (!theme.roots.at(r).cache) {
            continue;
        }
        // Directories the cache names but the index does not list are ignored.
        for (const IconThemeCache::Entry& entry : theme.roots.at(r).cache->find(name)) {
            if (const int d = theme.directoryIndex.value(entry.directory, -1); d >= 0) {
                cached[r].insert(d, entry.formats);
            }
        }
    }
    const auto fileIn = [&](int d) -> QString {
        for (qsizetype r = 0; r < theme.roots.size(); ++r) {
            const Root& root = theme.roots.at(r);
            // A root with a cache is trusted without looking at the disk; one without needs the
            // directory to exist and then a file found in it.
            const quint16 formats = root.cache ? cached.at(r).value(d) : 0;
            if (root.cache ? formats == 0 : !root.present.at(d)) {
                continue;
            }
            const QString base = root.path + QLatin1Char('/') + theme.directories.at(d).path + QLatin1Char('/') + name;
            // Formats are preferred png, svg, xpm, as for files found on disk.
            if (root.cache) {
                if (formats & IconThemeCache::Png) {
                    return base + QStringLiteral(".png");
                }
                if (formats & IconThemeCache::Svg) {
                    return base + QStringLiteral(".svg");
                }
                if (formats & IconThemeCache::Xpm) {
                    return base + QStringLiteral(".xpm");
                }
            } else if (QString file = existingFile(base); !file.isEmpty()) {
                return file;
            }
        }
        return {};
    };

    // First pass: the first directory in index order whose size rule takes `pixels` and that holds
    // the icon wins.
    for (int d = 0; d < theme.directories.size(); ++d) {
        if (theme.directories.at(d).matches(pixels)) {
            if (QString file = fileIn(d); !file.isEmpty()) {
                return file;
            }
        }
    }
    // No folder of that size has it: the nearest size, the larger of two equally near, since
    // shrinking a picture looks better than stretching one.
    QString closest;
    int closestDistance = INT_MAX;
    int closestSize = 0;
    for (int d = 0; d < theme.directories.size(); ++d) {
        const Directory& directory = theme.directories.at(d);
        const int distance = directory.distance(pixels);
        // At 40 pixels, Fixed folders of 32 and 48 are both 8 away, and 48 wins in either order;
        // fileIn runs only for a folder that could beat the best so far.
        if (distance > closestDistance || (distance == closestDistance && directory.size <= closestSize)) {
            continue;
        }
        if (QString file = fileIn(d); !file.isEmpty()) {
            closest = file;
            closestDistance = distance;
            closestSize = directory.size;
        }
    }
    return closest;
}

QString IconThemeLookup::findInChain(const QString& name, int pixels)
{
    // The first theme with any file wins, even at a far size, before a later theme's exact size is
    // looked at.
    for (const QString& themeName : chain()) {
        if (const Theme* found = theme(themeName)) {
            if (QString file = findInTheme(*found, name, pixels); !file.isEmpty()) {
                return file;
            }
        }
    }
    return {};
}

QString IconThemeLookup::find(const QString& name, int pixels)
{
    // An icon name is a file name without its ending: nothing that climbs out of a theme folder.
    if (!isSingleFileName(name)) {
        return {};
    }
    // Sizes of 0 or less are looked up as 1 and share its cache entry.
    pixels = std::max(pixels, 1);
    // Themes and answers hold while Qt's theme settings do: other themes or folders are read
    // afresh.
    const Settings settings{QIcon::themeName(), QIcon::fallbackThemeName(), QIcon::themeSearchPaths(),
                            QIcon::fallbackSearchPaths()};
    // Changed settings drop every theme and answer read under the old ones.
    if (settings != m_settings) {
        reload();
        m_settings = settings;
    }
    const std::pair<QString, int> key(name, pixels);
    if (const auto known = m_found.constFind(key); known != m_found.cend()) {
        return *known;
    }
    QString file = search(name, pixels);
    // Empty results are stored too, so a missing icon is not searched for again until reload or a
    // settings change.
    m_found.insert(key, file);
    return file;
}

QString IconThemeLookup::search(const QString& name, int pixels)
{
    if (QString file = findInChain(name, pixels); !file.isEmpty()) {
        return file;
    }
    // The pixmaps folders are filtered for stalling mounts once after each reload and the list
    // reused.
    if (!m_fallbackFolders) {
        m_fallbackFolders.emplace();
        const MountTable mounts = MountTable::current();
        for (const QString& folder : std::as_const(m_settings.fallbackSearchPaths)) {
            if (!mounts.leadsOntoStallingMount(folder))
                m_fallbackFolders->append(folder);
        }
    }
    for (const QString& folder : std::as_const(*m_fallbackFolders)) {
        // Pixmaps folders have no sizes: the name is tried directly with each extension.
        if (QString file = existingFile(QDir(folder).filePath(name)); !file.isEmpty()) {
            return file;
        }
    }
    // The name's more generic forms, from the themes only.
    for (QString generic = name.left(std::max<qsizetype>(0, name.lastIndexOf(QLatin1Char('-'))));
         !generic.isEmpty(); generic.truncate(std::max<qsizetype>(0, generic.lastIndexOf(QLatin1Char('-'))))) {
        if (QString file = findInChain(generic, pixels); !file.isEmpty()) {
            return file;
        }
    }
    return {};
}

} // namespace orvik::platform
