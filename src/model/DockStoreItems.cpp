// The store's item operations and the tile list.
#include "model/DockEntryList.h"
#include "model/DockStore.h"
#include "model/FileUrl.h"
#include "model/ListMove.h"
#include "model/UuidText.h"
#include "platform/AppBundle.h"
#include "platform/AppCatalog.h"
#include "platform/Background.h"
#include "platform/files/AtomicFile.h"
#include "platform/folders/FileWork.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// Scales this close to 1 are the normal size and are kept as none.
std::optional<double> storedScale(std::optional<double> scale) {
    // Both sides are measured as a distance from 1, so 1.004 becomes none while 1.2 is kept as
    // 1.2; a missing scale stays none.
    if (!scale || std::abs(*scale - 1.0) < 0.01)
        return std::nullopt;
    return scale;
}

// An absent scale passes because none means the normal size; only a present NaN or infinity fails.
bool isFiniteOrNone(std::optional<double> value) {
    return !value || std::isfinite(*value);
}

// Searches linearly for the first item with the id and gives -1 when none has it, which every
// caller below treats as nothing to do.
qsizetype indexOf(const QList<DockItem>& items, QUuid id) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

// Hands the showRunningApps setting along with the paths; dockEntries builds the tiles from the
// current items.
QList<DockEntry> DockStore::entries(const QStringList& runningPaths) const {
    return dockEntries(m_items, m_settings.showRunningApps, runningPaths);
}

void DockStore::setAppPathNormalizer(std::function<QString(const QString&)> normalize) {
    m_normalizeAppPath = std::move(normalize);
}

// A normalizer set through setAppPathNormalizer replaces the catalog lookup entirely; without one,
// the shared catalog picks the winning path.
QString DockStore::normalizedAppPath(const QString& path) const {
    if (m_normalizeAppPath)
        return m_normalizeAppPath(path);
    return platform::AppCatalog::shared().winningPath(path);
}

void DockStore::addApps(const QList<QUrl>& urls, std::optional<qsizetype> index) {
    QSet<QString> pinned;
    // Ends as one past the last app item, so with [app, app, separator, trash] it is 2; -1 means
    // the dock holds no app.
    qsizetype afterLastApp = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (const DockItem::Kind::App* app = m_items[i].kind.asApp()) {
            pinned.insert(app->path);
            afterLastApp = i + 1;
        }
    }

    QList<DockItem> added;
    for (const QUrl& url : urls) {
        const std::optional<QString> path = standardizedLocalPath(url);
        if (!path || !platform::isAppBundle(*path))
            continue;
        // The normalized path is what gets compared and stored, so a pinned app dropped again
        // under another path that normalizes to the same one is skipped.
        const QString appPath = normalizedAppPath(*path);
        // Repeats inside one drop are kept, as the user dropped them.
        if (pinned.contains(appPath))
            continue;
        added.append(DockItem::make(DockItem::Kind::app(appPath)));
    }
    if (added.isEmpty())
        return;

    // An index below 0 or past the end is ignored rather than clamped: with four items and index
    // 9, the apps go after the last app, or at the end when there is none.
    qsizetype at = m_items.size();
    if (index && *index >= 0 && *index <= m_items.size())
        at = *index;
    else if (afterLastApp >= 0)
        at = afterLastApp;
    // Inserting at at + i keeps the dropped apps together and in drop order, all in one change and
    // one save.
    mutateItems([&](QList<DockItem>& items) {
        for (qsizetype i = 0; i < added.size(); ++i)
            items.insert(at + i, added[i]);
    });
}

// Only URLs carrying the directory mark count; an app bundle is never pinned as a folder, a path
// already in the dock as a folder is skipped, and new folders sort by date added.
void DockStore::addFolders(const QList<QUrl>& urls) {
    QSet<QString> present;
    for (const DockItem& item : std::as_const(m_items)) {
        if (const DockItem::Kind::Folder* folder = item.kind.asFolder())
            present.insert(folder->path);
    }

    QList<DockItem> added;
    for (const QUrl& url : urls) {
        if (!hasDirectoryMark(url))
            continue;
        const std::optional<QString> path = standardizedLocalPath(url);
        if (!path || platform::isAppBundle(*path) || present.contains(*path))
            continue;
        added.append(DockItem::make(DockItem::Kind::folder(*path, StackSort::dateAdded)));
    }
    if (added.isEmpty())
        return;

    // Folders go in front of the first Trash so that it stays after them; with no Trash they are
    // appended.
    qsizetype at = m_items.size();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].kind.isTrash()) {
            at = i;
            break;
        }
    }
    mutateItems([&](QList<DockItem>& items) {
        for (qsizetype i = 0; i < added.size(); ++i)
            items.insert(at + i, added[i]);
    });
}

void DockStore::removeItem(QUuid id) {
    mutateItems(
        [&](QList<DockItem>& items) { items.removeIf([&](const DockItem& item) { return item.id == id; }); });
}

// The path is matched exactly as given, without normalizing, against each app item's stored path.
void DockStore::removeApp(QString path) {
    mutateItems([&](QList<DockItem>& items) {
        items.removeIf([&](const DockItem& item) {
            const DockItem::Kind::App* app = item.kind.asApp();
            return app && app->path == path;
        });
    });
}

// An unknown id changes nothing and emits nothing.
void DockStore::moveItem(QUuid id, qsizetype index) {
    const qsizetype from = indexOf(m_items, id);
    if (from < 0)
        return;
    // Copied before removal, because the list is changed in place and the removed element would be
    // gone.
    const DockItem moved = m_items[from];
    mutateItems([&](QList<DockItem>& items) { items.removeAt(from); });
    // The clamp uses the shortened list: with three items, moving the first to index 5 removes it,
    // leaves two, and inserts it at 2, the end.
    mutateItems(
        [&](QList<DockItem>& items) { items.insert(std::clamp<qsizetype>(index, 0, items.size()), moved); });
}

void DockStore::moveItems(const QSet<qsizetype>& offsets, qsizetype destination) {
    mutateItems([&](QList<DockItem>& items) { items = movedList(items, offsets, destination); });
}

std::optional<DockItem> DockStore::item(QUuid id) const {
    const qsizetype index = indexOf(m_items, id);
    if (index < 0)
        return std::nullopt;
    return m_items[index];
}

void DockStore::setItemSize(QUuid id, std::optional<double> widthScale, std::optional<double> heightScale) {
    const qsizetype index = indexOf(m_items, id);
    // A list holding NaN or infinity cannot be stored, so it would silently stop every later
    // save of the items.
    if (index < 0 || !isFiniteOrNone(widthScale) || !isFiniteOrNone(heightScale))
        return;
    // The index found before the first change serves both changes, so the second still addresses
    // the same item; each change emits and saves on its own.
    mutateItems([&](QList<DockItem>& items) { items[index].widthScale = storedScale(widthScale); });
    mutateItems([&](QList<DockItem>& items) { items[index].heightScale = storedScale(heightScale); });
}

void DockStore::setSpacerWidth(QUuid id, double width) {
    const qsizetype index = indexOf(m_items, id);
    // Only a spacer has a width; turning an app or a folder into a spacer would lose it.
    if (index < 0 || !m_items[index].kind.asSpacer() || !std::isfinite(width))
        return;
    // Only the kind is rebuilt as a new spacer; the item's id and scales stay as they were.
    mutateItems([&](QList<DockItem>& items) { items[index].kind = DockItem::Kind::spacer(width); });
}

void DockStore::setFolderSort(QUuid id, StackSort sort) {
    const qsizetype index = indexOf(m_items, id);
    if (index < 0)
        return;
    const DockItem::Kind::Folder* folder = m_items[index].kind.asFolder();
    if (!folder)
        return;
    // The path is copied out first, since `folder` points into the list that the change rewrites.
    const QString path = folder->path;
    mutateItems([&](QList<DockItem>& items) { items[index].kind = DockItem::Kind::folder(path, sort); });
}

void DockStore::addSpacer(std::optional<double> width) {
    // The default follows the current icon size, so at 64 it is 38.4; a non-finite result, or a
    // non-finite width passed in, adds nothing because it could not be stored.
    const double spacerWidth = width.value_or(m_settings.iconSize * 0.6);
    if (!std::isfinite(spacerWidth))
        return;
    mutateItems(
        [&](QList<DockItem>& items) { items.append(DockItem::make(DockItem::Kind::spacer(spacerWidth))); });
}

void DockStore::addSeparator() {
    mutateItems([](QList<DockItem>& items) { items.append(DockItem::make(DockItem::Kind::separator())); });
}

// hasTrash looks at every item, so a Trash anywhere in the list blocks another.
void DockStore::addTrash() {
    if (hasTrash())
        return;
    mutateItems([](QList<DockItem>& items) { items.append(DockItem::make(DockItem::Kind::trash())); });
}

// Unlike addTrash, this appends a widget even when one of the same kind is present; hasWidget
// answers that question separately.
void DockStore::addWidget(WidgetKind kind) {
    mutateItems([&](QList<DockItem>& items) { items.append(DockItem::make(DockItem::Kind::widget(kind))); });
}

bool DockStore::hasTrash() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const DockItem& item) { return item.kind.isTrash(); });
}

bool DockStore::hasWidget(WidgetKind kind) const {
    return std::any_of(m_items.begin(), m_items.end(), [&](const DockItem& item) {
        const DockItem::Kind::Widget* widget = item.kind.asWidget();
        return widget && widget->kind == kind;
    });
}

// An empty iconsFolder is returned as is, and copyCustomIcon then gives up with a beep.
QString DockStore::iconsDirectory() const {
    const QString folder = m_services.iconsFolder;
    // A folder that can't be made is noticed by the copy into it, which then fails and beeps.
    if (!folder.isEmpty())
        platform::makeFolders(folder);
    return folder;
}

void DockStore::setCustomIcon(QString key, const QUrl& image, CustomIconCheck check) {
    // Choices start at 1 because of the pre-increment, and QHash::value gives 0 for a missing key,
    // so once a key's choice has ended or been removed, no pending choice matches it; recording it
    // before any early return lets it overrule one still in flight.
    const quint64 choice = ++m_nextCustomIconChoice;
    m_customIconChoices.insert(key, choice);
    const std::optional<QString> source = standardizedLocalPath(image);
    if (!source) {
        endCustomIconChoice(key, false);
        return;
    }
    const QString path = *source;
    // The read runs through FileWork and is given customIconReadMs to answer; readFiles also gets
    // largestCustomIcon as its size limit.
    platform::FileWork::gather<std::optional<QByteArray>>(
        {path}, customIconReadMs, this,
        [&work = files(), path, this](auto answered) {
            work.readFiles({path}, largestCustomIcon, this, std::move(answered));
        },
        [this, key, path, choice, check](const QHash<QString, std::optional<QByteArray>>& read) {
            // A newer choice or a removal for the key has overtaken this one while the file was
            // read, so it ends silently, with no beep and no change.
            if (!isLatestCustomIconChoice(key, choice))
                return;
            // A path missing from the answer comes back as an empty optional and counts as a
            // failed read.
            const std::optional<QByteArray> bytes = read.value(path);
            if (!bytes) {
                endCustomIconChoice(key, false);
                return;
            }
            if (!check) {
                copyCustomIcon(key, path, *bytes, choice);
                return;
            }
            // The check runs on a worker with its own copies of the path and bytes; its answer is
            // checked against the latest choice again, since another may have been made meanwhile.
            platform::runInBackground(
                this, [check, path, bytes = *bytes] { return check(path, bytes); },
                [this, key, path, bytes = *bytes, choice](bool passed) {
                    if (!isLatestCustomIconChoice(key, choice))
                        return;
                    if (passed)
                        copyCustomIcon(key, path, bytes, choice);
                    else
                        endCustomIconChoice(key, false);
                });
        });
}

void DockStore::copyCustomIcon(const QString& key, const QString& source, const QByteArray& bytes,
                               quint64 choice) {
    const QString folder = iconsDirectory();
    if (folder.isEmpty()) {
        endCustomIconChoice(key, false);
        return;
    }
    // The copy keeps the source's extension under a fresh UUID name: /pics/logo.jpeg becomes
    // <UUID>.jpeg, and a source without an extension gets .png.
    const QString extension = QFileInfo(source).suffix();
    const QString name = uuidText(QUuid::createUuid()) + QLatin1Char('.') +
                         (extension.isEmpty() ? QStringLiteral("png") : extension);
    const QString copy = QDir(folder).filePath(name);
    // The write finishes later, and only then is the key mapped, so a failed write leaves the map
    // untouched.
    files().writeFile(copy, bytes, this, [this, key, copy, choice](const std::optional<QString>& failure) {
        if (!isLatestCustomIconChoice(key, choice))
            return;
        // The choice is ended before the map changes, so the key leaves m_customIconChoices
        // whether or not the copy succeeded; only a failure beeps.
        endCustomIconChoice(key, !failure);
        if (!failure)
            mutateCustomIcons([&](QMap<QString, QString>& icons) { icons.insert(key, copy); });
    });
}

bool DockStore::isLatestCustomIconChoice(const QString& key, quint64 choice) const {
    return m_customIconChoices.value(key) == choice;
}

void DockStore::endCustomIconChoice(const QString& key, bool copied) {
    m_customIconChoices.remove(key);
    if (!copied)
        beep();
}

// Always emits and saves, even when the key had no icon.
void DockStore::removeCustomIcon(QString key) {
    // A choice still being read or copied comes too late.
    m_customIconChoices.remove(key);
    mutateCustomIcons([&](QMap<QString, QString>& icons) { icons.remove(key); });
}

} // namespace orvik
