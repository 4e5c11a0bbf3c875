#include "system/LauncherEntryInbox.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace orvik {

bool LauncherEntryInbox::isEmptyLocked() const {
    return m_waiting.empty() && m_departed.isEmpty() && !m_launcherOwner;
}

bool LauncherEntryInbox::announce(const QString& sender, const QString& appUri, const QVariantMap& properties) {
    // Read here, off the GUI thread, and dropped at once when a badge would show nothing of it.
    if (sender.isEmpty() || LauncherEntries::desktopIdOf(appUri).isEmpty())
        return false;
    const LauncherEntries::Change change = LauncherEntries::changeFrom(properties);
    if (change.isEmpty())
        return false;
    const QMutexLocker locker(&m_mutex);
    const bool wasEmpty = isEmptyLocked();
    const Key key{sender, appUri};
    auto found = m_waiting.find(key);
    if (found == m_waiting.end()) {
        // The entries themselves hold no more than this, per sender and in all; waiting ones
        // need not either, and one sender's flood must not keep the others' news out.
        makeRoomLocked(sender);
        found = m_waiting.emplace(key, Waiting{}).first;
        ++m_waitingBySender[sender];
    }
    found->second.change.mergeFrom(change);
    found->second.order = m_nextOrder++;
    return wasEmpty;
}

void LauncherEntryInbox::makeRoomLocked(const QString& sender) {
    auto oldest = m_waiting.end();
    if (m_waitingBySender.value(sender) >= LauncherEntries::maxEntriesPerSender) {
        // The sender's own news gives way: it lies together in the map.
        for (auto it = m_waiting.lower_bound(Key{sender, QString()});
             it != m_waiting.end() && it->first.first == sender; ++it) {
            if (oldest == m_waiting.end() || it->second.order < oldest->second.order)
                oldest = it;
        }
    } else if (m_waiting.size() >= size_t(LauncherEntries::maxEntries)) {
        // The oldest news of the senders that hold the most.
        int most = 0;
        for (const int count : std::as_const(m_waitingBySender))
            most = std::max(most, count);
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (m_waitingBySender.value(it->first.first) == most &&
                (oldest == m_waiting.end() || it->second.order < oldest->second.order))
                oldest = it;
        }
    }
    if (oldest == m_waiting.end())
        return;
    const QString from = oldest->first.first;
    m_waiting.erase(oldest);
    auto count = m_waitingBySender.find(from);
    if (count != m_waitingBySender.end() && --count.value() <= 0)
        m_waitingBySender.erase(count);
}

bool LauncherEntryInbox::senderLeft(const QString& sender) {
    const QMutexLocker locker(&m_mutex);
    const bool wasEmpty = isEmptyLocked();
    std::erase_if(m_waiting, [&](const auto& waiting) { return waiting.first.first == sender; });
    m_waitingBySender.remove(sender);
    m_departed.append(sender);
    return wasEmpty;
}

bool LauncherEntryInbox::launcherOwnerChanged(const QString& owner) {
    const QMutexLocker locker(&m_mutex);
    const bool wasEmpty = isEmptyLocked();
    m_launcherOwner = owner;
    return wasEmpty;
}

LauncherEntryInbox::Batch LauncherEntryInbox::take() {
    std::map<Key, Waiting> waiting;
    Batch batch;
    {
        const QMutexLocker locker(&m_mutex);
        waiting.swap(m_waiting);
        m_waitingBySender.clear();
        batch.departedSenders = std::exchange(m_departed, {});
        batch.launcherOwner = std::exchange(m_launcherOwner, std::nullopt);
    }
    std::vector<std::pair<quint64, Announcement>> ordered;
    ordered.reserve(waiting.size());
    for (auto& [key, entry] : waiting)
        ordered.push_back({entry.order, Announcement{key.first, key.second, entry.change}});
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    batch.announcements.reserve(qsizetype(ordered.size()));
    for (auto& [order, announcement] : ordered)
        batch.announcements.append(std::move(announcement));
    return batch;
}

} // namespace orvik
