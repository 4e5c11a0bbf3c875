#include "widgets/ShelfStore.h"

#include "platform/files/Defaults.h"
#include "platform/Sounds.h"
#include "platform/linux/themes/CanberraSounds.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orvik {
namespace {

bool exists(const QUrl& url) {
    return QFileInfo::exists(url.toLocalFile());
}

} // namespace

ShelfStore::ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sounds(sounds) {
    const QVariant stored = m_defaults.object(defaultsKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return;
    QList<QUrl> items;
    for (const QVariant& entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return; // not a list of paths at all: start empty
        const QUrl url = QUrl::fromLocalFile(entry.toString());
        if (exists(url))
            items.append(url);
    }
    m_items = items;
}

ShelfStore& ShelfStore::shared() {
    static auto* store = new ShelfStore(platform::Defaults::shared(), platform::CanberraSounds::shared());
    return *store;
}

QString ShelfStore::standardizedPath(const QUrl& url) {
    return QDir::cleanPath(url.toLocalFile());
}

void ShelfStore::setItems(const QList<QUrl>& items) {
    if (items == m_items)
        return;
    m_items = items;
    emit itemsChanged();
}

void ShelfStore::add(const QList<QUrl>& urls) {
    QSet<QString> seen;
    for (const QUrl& item : std::as_const(m_items))
        seen.insert(standardizedPath(item));
    QList<QUrl> added;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = standardizedPath(url);
        // Also skips a file named twice in one drop, which would otherwise sit on the shelf
        // twice and go away twice with one removal.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        added.append(QUrl::fromLocalFile(path));
    }
    if (added.isEmpty())
        return;
    setItems(added + m_items);
    save();
    m_sounds.play(QStringLiteral("Pop"));
}

void ShelfStore::remove(const QUrl& url) {
    removeItems({url});
}

void ShelfStore::removeItems(const QList<QUrl>& urls) {
    QSet<QString> removed;
    for (const QUrl& url : urls)
        removed.insert(standardizedPath(url));
    QList<QUrl> kept;
    for (const QUrl& item : std::as_const(m_items)) {
        if (!removed.contains(standardizedPath(item)))
            kept.append(item);
    }
    setItems(kept);
    save();
}

void ShelfStore::clear() {
    setItems({});
    save();
}

void ShelfStore::pruneMissing() {
    QList<QUrl> kept;
    for (const QUrl& item : std::as_const(m_items)) {
        if (exists(item))
            kept.append(item);
    }
    if (kept.size() == m_items.size())
        return;
    setItems(kept);
    save();
}

void ShelfStore::save() {
    QVariantList paths;
    paths.reserve(m_items.size());
    for (const QUrl& item : std::as_const(m_items))
        paths.append(item.toLocalFile());
    m_defaults.set(defaultsKey, paths);
}

} // namespace orvik
