#pragma once

#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace orvik {

// What apps have announced about their launcher entries (badge counts) on the session bus.
// Announcements are partial: each one changes only the properties it carries, on top of what
// the same sender said before about the same app. Everything a sender said is forgotten when it
// leaves the bus. A sender that announces faster than a few times per 100 ms for one app is
// slowed down: the surplus is merged and taken at the end of that 100 ms.
//
// One sender holds at most `maxEntriesPerSender` apps: announcing another drops the one it
// announced least recently. When the whole table is full, a new app takes the place of the
// least recently announced app of the sender that holds the most, so no sender can keep the
// others out.
class LauncherEntries {
public:
    struct Entry {
        QString sender; // the sender's unique bus name
        QString appUri; // "application://<desktop id>"
        std::optional<qint64> count;
        bool countVisible = false;
        // When it last changed (the clock's monotonic time).
        qint64 changedMs = 0;

        // The text of the badge: the count while it is shown and positive, else empty.
        QString badgeLabel() const;
    };

    static constexpr int updatesPerWindow = 3;
    static constexpr int windowMs = 100;
    // More entries than any desktop has; a peer can't make the table grow without end.
    static constexpr int maxEntries = 1024;
    // More apps than one program announces for (most announce for themselves alone).
    static constexpr int maxEntriesPerSender = 64;

    // The properties of one announcement that a badge shows, those that were valid.
    struct Change {
        std::optional<qint64> count;
        std::optional<bool> countVisible;
        bool isEmpty() const { return !count && !countVisible; }
        // Takes what `later` carries on top of this.
        void mergeFrom(const Change& later);
        bool operator==(const Change&) const = default;
    };

    explicit LauncherEntries(platform::Clock& clock);
    ~LauncherEntries();
    LauncherEntries(const LauncherEntries&) = delete;
    LauncherEntries& operator=(const LauncherEntries&) = delete;

    // Takes one announcement of `sender` about `appUri`.
    void update(const QString& sender, const QString& appUri, const QVariantMap& properties);
    // Takes announcements already read (and perhaps merged) with changeFrom().
    void update(const QString& sender, const QString& appUri, const Change& change);
    // Forgets everything `sender` announced, also what is still waiting to be taken.
    void senderLeft(const QString& sender);
    // Forgets the entries for which `drop` holds.
    void dropIf(const std::function<bool(const Entry&)>& drop);
    void clear();

    // The entries, least recently changed first.
    QList<Entry> entries() const;
    // Whether no sender on the bus has announced anything a badge shows.
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The desktop id in an app uri ("application://foo.desktop" -> "foo.desktop"; the ending is
    // added when missing), or empty when the uri names no desktop id.
    static QString desktopIdOf(const QString& appUri);
    // What of an announcement's properties a badge shows; values of the wrong type are left out.
    static Change changeFrom(const QVariantMap& properties);

private:
    using Key = std::pair<QString, QString>; // sender, app uri
    struct Throttle {
        qint64 windowStartMs = 0;
        int taken = 0;
        Change waiting;
        std::unique_ptr<platform::ClockTimer> timer;
        quint64 lastAnnounced = 0;
    };

    void apply(const Key& key, const Change& change);
    void takeWaiting(const Key& key);
    // Drops an app of `sender`, or of the sender that holds most, when a new one of `sender`
    // would not fit.
    void makeRoomFor(const QString& sender);
    void forget(const Key& key);

    platform::Clock& m_clock;
    QList<Entry> m_entries;
    std::map<Key, Throttle> m_throttles;
    QHash<QString, int> m_appsBySender;
    quint64 m_nextAnnouncement = 0;
};

} // namespace orvik
