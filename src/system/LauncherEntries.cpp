/*
 * Reads launcher-entry announcements into count and visibility changes, throttles them per sender
 * and app, and keeps the resulting badge entries. update() checks the sender and uri, finds or
 * creates the app's Throttle (making room first), and either applies the change at once or merges
 * it into the throttle's waiting change for takeWaiting() to apply when the window ends. forget(),
 * senderLeft() and clear() remove from m_entries, m_throttles and m_appsBySender together.
 */
#include "system/LauncherEntries.h"

#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace orvik {
namespace {

const QString kCountKey = QStringLiteral("count");
const QString kCountVisibleKey = QStringLiteral("count-visible");

// Senders use 64-bit, 32-bit and unsigned integers for the count; anything else (text, a
// fraction, a nested variant) is not a count.
std::optional<qint64> integerCount(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return value.toLongLong();
    // Unsigned types narrower than 64 bits always fit in qint64.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return qint64(value.toULongLong());
    case QMetaType::ULongLong: {
        const qulonglong count = value.toULongLong();
        // A count above qint64's maximum, such as 2^63, is dropped rather than wrapped to a
        // negative number.
        if (count > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(count);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString LauncherEntries::Entry::badgeLabel() const {
    // A hidden, unset, zero or negative count shows no badge; count 3 with countVisible false
    // gives an empty label.
    if (!countVisible || !count || *count <= 0)
        return {};
    return QString::number(*count);
}

LauncherEntries::LauncherEntries(platform::Clock& clock)
    : m_clock(clock) {}

LauncherEntries::~LauncherEntries() = default;

QString LauncherEntries::desktopIdOf(const QString& appUri) {
    static const QString scheme = QStringLiteral("application://");
    static const QString ending = QStringLiteral(".desktop");
    if (!appUri.startsWith(scheme))
        return {};
    QString id = appUri.mid(scheme.size());
    if (id.isEmpty() || id == ending || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return {};
    if (!id.endsWith(ending))
        id += ending;
    return id;
}

LauncherEntries::Change LauncherEntries::changeFrom(const QVariantMap& properties) {
    Change change;
    // A value of the wrong type leaves the field unset, so apply() keeps the entry's earlier
    // value.
    if (const auto it = properties.constFind(kCountKey); it != properties.cend())
        change.count = integerCount(*it);
    // Only a stored bool is taken; an int 1 is ignored.
    if (const auto it = properties.constFind(kCountVisibleKey);
        it != properties.cend() && it->metaType().id() == QMetaType::Bool)
        change.countVisible = it->toBool();
    return change;
}

void LauncherEntries::Change::mergeFrom(const Change& later) {
    // Fields the later change doesn't carry keep their value, so merging {count 5} then {visible
    // true} carries both.
    if (later.count)
        count = later.count;
    if (later.countVisible)
        countVisible = later.countVisible;
}

void LauncherEntries::update(const QString& sender, const QString& appUri, const QVariantMap& properties) {
    update(sender, appUri, changeFrom(properties));
}

void LauncherEntries::update(const QString& sender, const QString& appUri, const Change& change) {
    // Announcements from an unnamed sender, or for a uri with no desktop id, are dropped before
    // they take a slot.
    if (sender.isEmpty() || desktopIdOf(appUri).isEmpty())
        return;
    if (change.isEmpty())
        return; // nothing a badge shows (progress, urgency)
    const Key key{sender, appUri};
    auto found = m_throttles.find(key);
    if (found == m_throttles.end()) {
        // Room is made before inserting, which keeps the table at most maxEntries throttles and
        // each sender at most maxEntriesPerSender.
        makeRoomFor(sender);
        found = m_throttles.emplace(key, Throttle{}).first;
        found->second.windowStartMs = m_clock.monotonicMs();
        ++m_appsBySender[sender];
    }
    Throttle& throttle = found->second;
    // A rising counter, not the clock, orders apps for eviction, so two announcements in one
    // millisecond still differ.
    throttle.lastAnnounced = m_nextAnnouncement++;
    const qint64 now = m_clock.monotonicMs();
    // While a timer waits, every announcement is merged even if the window is over, so it can't be
    // applied ahead of the waiting change.
    const bool waiting = throttle.timer && throttle.timer->isActive();
    // At 100 ms windows starting at 0 ms, announcements at 0, 10 and 20 ms are applied and one at
    // 30 ms waits.
    if (!waiting && now - throttle.windowStartMs >= windowMs) {
        throttle.windowStartMs = now;
        throttle.taken = 0;
    }
    if (!waiting && throttle.taken < updatesPerWindow) {
        ++throttle.taken;
        apply(key, change);
        return;
    }
    throttle.waiting.mergeFrom(change);
    if (!waiting) {
        // A window started at 1000 ms and hit at 1030 ms fires 70 ms later; qMax keeps the delay
        // at least 1 ms.
        const qint64 due = throttle.windowStartMs + windowMs - now;
        throttle.timer =
            m_clock.schedule(int(qMax<qint64>(1, due)), false, [this, key] { takeWaiting(key); });
    }
}

void LauncherEntries::makeRoomFor(const QString& sender) {
    auto oldest = m_throttles.end();
    // The lower bound with an empty app uri is the sender's first key, since pairs compare by
    // sender first.
    if (m_appsBySender.value(sender) >= maxEntriesPerSender) {
        // The sender's own least recent app gives way: its apps lie together in the map.
        for (auto it = m_throttles.lower_bound(Key{sender, QString()});
             it != m_throttles.end() && it->first.first == sender; ++it) {
            if (oldest == m_throttles.end() || it->second.lastAnnounced < oldest->second.lastAnnounced)
                oldest = it;
        }
    } else if (m_throttles.size() >= size_t(maxEntries)) {
        // The least recent app of the senders that hold the most.
        int most = 0;
        // Ties among senders with the most apps are broken by lastAnnounced across all of them.
        for (const int count : std::as_const(m_appsBySender))
            most = std::max(most, count);
        for (auto it = m_throttles.begin(); it != m_throttles.end(); ++it) {
            if (m_appsBySender.value(it->first.first) == most &&
                (oldest == m_throttles.end() || it->second.lastAnnounced < oldest->second.lastAnnounced))
                oldest = it;
        }
    }
    // Nothing is dropped when neither limit is reached.
    if (oldest != m_throttles.end())
        forget(Key(oldest->first));
}

void LauncherEntries::forget(const Key& key) {
    if (m_throttles.erase(key) == 0)
        return;
    // m_entries is kept in change order, not by key, so it is searched by sender and uri.
    m_entries.removeIf([&](const Entry& entry) { return entry.sender == key.first && entry.appUri == key.second; });
    auto count = m_appsBySender.find(key.first);
    // A sender with no apps left leaves the hash, so it never holds a zero count.
    if (count != m_appsBySender.end() && --count.value() <= 0)
        m_appsBySender.erase(count);
}

void LauncherEntries::dropIf(const std::function<bool(const Entry&)>& drop) {
    // Keys are gathered first because forget() removes from m_entries, which this loop walks.
    QList<Key> dropped;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (drop(entry))
            dropped.append(Key{entry.sender, entry.appUri});
    }
    for (const Key& key : std::as_const(dropped))
        forget(key);
}

void LauncherEntries::takeWaiting(const Key& key) {
    const auto found = m_throttles.find(key);
    if (found == m_throttles.end())
        return;
    Throttle& throttle = found->second;
    const Change change = std::exchange(throttle.waiting, Change{});
    throttle.windowStartMs = m_clock.monotonicMs();
    // Counting this take as the first of a fresh window leaves two more immediate updates in it.
    throttle.taken = 1;
    if (!change.isEmpty())
        apply(key, change);
}

void LauncherEntries::apply(const Key& key, const Change& change) {
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].sender == key.first && m_entries[i].appUri == key.second) {
            index = i;
            break;
        }
    }
    Entry entry;
    if (index >= 0) {
        // Taking the entry out and appending it moves it to the end, which keeps m_entries least
        // recently changed first.
        entry = m_entries.takeAt(index);
    } else {
        // A new entry is refused when the list is full; its throttle stays.
        if (m_entries.size() >= maxEntries)
            return;
        entry.sender = key.first;
        entry.appUri = key.second;
    }
    if (change.count)
        entry.count = change.count;
    if (change.countVisible)
        entry.countVisible = *change.countVisible;
    entry.changedMs = m_clock.monotonicMs();
    m_entries.append(std::move(entry));
}

void LauncherEntries::senderLeft(const QString& sender) {
    m_entries.removeIf([&](const Entry& entry) { return entry.sender == sender; });
    // A timer of this sender that still fires finds no throttle, and takeWaiting() does nothing.
    for (auto it = m_throttles.lower_bound(Key{sender, QString()});
         it != m_throttles.end() && it->first.first == sender;)
        it = m_throttles.erase(it);
    m_appsBySender.remove(sender);
}

void LauncherEntries::clear() {
    m_entries.clear();
    m_throttles.clear();
    m_appsBySender.clear();
}

QList<LauncherEntries::Entry> LauncherEntries::entries() const {
    return m_entries;
}

} // namespace orvik
