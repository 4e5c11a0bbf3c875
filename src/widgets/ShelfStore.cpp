/*
 * Holds the shelf's list of file URLs and loads it from, and saves it to, the defaults store as a
 * list of path strings. It also tracks whether each listed file is present. Every change to the
 * list goes through setItems, which also forgets the availability of paths no longer listed; add,
 * the removals and clear then save. Presence is asked of FileWork in numbered rounds. A timer
 * marks paths still unanswered as unreachable, and the answer removes files found gone and updates
 * the availability of the rest.
 */
#include "widgets/ShelfStore.h"

#include "platform/folders/FileWork.h"
#include "platform/files/Defaults.h"
#include "platform/Sounds.h"
#include "platform/linux/themes/CanberraSounds.h"

#include <QDir>
#include <QSet>
#include <QTimer>

namespace orvik {

// Delegates with the shared FileWork.
ShelfStore::ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, QObject* parent)
    : ShelfStore(defaults, sounds, platform::FileWork::shared(), parent) {}

ShelfStore::ShelfStore(platform::Defaults& defaults, platform::Sounds& sounds, platform::FileWork& work,
                       QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sounds(sounds)
    , m_work(work) {
    const QVariant stored = m_defaults.object(defaultsKey);
    // No stored value, or any value that is not a list, leaves the shelf empty.
    if (stored.typeId() != QMetaType::QVariantList)
        return;
    QList<QUrl> items;
    for (const QVariant& entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return; // not a list of paths at all: start empty
        items.append(QUrl::fromLocalFile(entry.toString()));
    }
    m_items = items;
    // Files gone since the last run go when that is known, without a save.
    check(m_items, false);
}

ShelfStore& ShelfStore::shared() {
    static auto* store = new ShelfStore(platform::Defaults::shared(), platform::CanberraSounds::shared());
    return *store;
}

QString ShelfStore::standardizedPath(const QUrl& url) {
    return QDir::cleanPath(url.toLocalFile());
}

void ShelfStore::setItems(const QList<QUrl>& items) {
    // Compares exact URLs, not standardized paths. An equal list emits nothing.
    if (items == m_items)
        return;
    m_items = items;
    QSet<QString> paths;
    for (const QUrl& item : std::as_const(m_items))
        paths.insert(item.toLocalFile());
    // Availability is keyed by the raw local path, the same form check uses, so entries are
    // matched here by that form too.
    for (auto known = m_availability.begin(); known != m_availability.end();)
        known = paths.contains(known.key()) ? std::next(known) : m_availability.erase(known);
    emit itemsChanged();
}

// Example: dropping a, b, a onto a shelf holding c gives a, b, c. Non-local URLs are skipped, and
// new items are stored in their standardized form.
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
    // New items go to the front.
    setItems(added + m_items);
    save();
    m_sounds.play(QStringLiteral("Pop"));
    // Only the newly added items are asked about. Any of them found gone is dropped and saved.
    check(added, true);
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
    check(m_items, true);
}

void ShelfStore::check(const QList<QUrl>& urls, bool saveDropped) {
    // Each call gets a new round number, which lets the unreachable timer tell its own unanswered
    // paths apart from later asks.
    const int round = ++m_round;
    QStringList paths;
    QSet<QString> asked;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        // Recorded even when the path is already being asked, so a prune made during the startup
        // check still saves a drop when that earlier answer comes.
        if (saveDropped)
            m_saveWhenGone.insert(path);
        // A file still asked for (on a mount that does not answer) is not asked again meanwhile.
        if (m_asking.contains(path))
            continue;
        m_asking.insert(path, round);
        // A path asked again keeps its last known availability until the new answer arrives.
        if (!m_availability.contains(path))
            m_availability.insert(path, Availability::checking);
        paths.append(path);
        asked.insert(path);
    }
    if (paths.isEmpty())
        return;
    // With this as the context, the timer does not call back once the store is destroyed.
    QTimer::singleShot(unreachableAfterMs, this, [this, asked, round] { markUnreachable(asked, round); });
    m_work.findPresence(paths, this, [this](const QHash<QString, platform::FileWork::Presence>& found) {
        QSet<QString> gone;
        bool saveGone = false;
        bool changed = false;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            m_asking.remove(it.key());
            // remove clears the flag whether the file turns out present or gone, and reports
            // whether the flag was set.
            const bool save = m_saveWhenGone.remove(it.key());
            if (!it->exists) {
                gone.insert(it.key());
                saveGone = saveGone || save;
                continue;
            }
            const auto known = m_availability.find(it.key());
            const Availability now = it->mayStall ? Availability::presentOnStallingMount : Availability::present;
            // Only paths still tracked are updated. A path that left the shelf meanwhile was
            // erased by setItems and is not added back.
            if (known != m_availability.end() && *known != now) {
                *known = now;
                changed = true;
            }
        }
        if (!gone.isEmpty()) {
            QList<QUrl> kept;
            for (const QUrl& item : std::as_const(m_items)) {
                if (!gone.contains(item.toLocalFile()))
                    kept.append(item);
            }
            // If the gone files had already left the shelf, nothing is set or saved.
            if (kept.size() != m_items.size()) {
                setItems(kept);
                // Drops found by the constructor's check are saved only if an add or a prune asked
                // about the same path meanwhile.
                if (saveGone)
                    save();
            }
        }
        if (changed)
            emit availabilityChanged();
    });
}

void ShelfStore::markUnreachable(const QSet<QString>& paths, int round) {
    bool changed = false;
    for (const QString& path : paths) {
        const auto known = m_availability.find(path);
        // An answered path has been removed from m_asking, so value() gives 0, which never matches
        // because rounds start at 1. A path asked again after an answer holds a newer round.
        // Either way this older timer leaves it alone.
        if (m_asking.value(path) != round || known == m_availability.end() || *known == Availability::unreachable)
            continue;
        *known = Availability::unreachable;
        changed = true;
    }
    if (changed)
        emit availabilityChanged();
}

ShelfStore::Availability ShelfStore::availability(const QUrl& url) const {
    // A URL never asked about reads as checking.
    return m_availability.value(url.toLocalFile(), Availability::checking);
}

// Writes each item's local path in list order, the form the constructor reads back.
void ShelfStore::save() {
    QVariantList paths;
    paths.reserve(m_items.size());
    for (const QUrl& item : std::as_const(m_items))
        paths.append(item.toLocalFile());
    m_defaults.set(defaultsKey, paths);
}

} // namespace orvik
