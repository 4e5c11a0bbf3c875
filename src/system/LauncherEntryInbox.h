#pragma once

#include "system/LauncherEntries.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <utility>

namespace orvik {

// Launcher-entry news as it comes off the bus on a thread of its own, held until the GUI thread
// takes it all in one batch. A sender that floods the bus thus costs the GUI thread one batch per
// turn of its event loop, however many announcements arrive meanwhile: those of one sender about
// one app are merged while they wait, and nothing of a sender that has left is kept. Room is
// shared as the entries share it (LauncherEntries): a sender's least recent news about one of
// too many apps gives way, so a flood of one sender never keeps another's out.
//
// Every method may be called from any thread.
class LauncherEntryInbox {
public:
    struct Announcement {
        QString sender;
        QString appUri;
        LauncherEntries::Change change;
        bool operator==(const Announcement&) const = default;
    };
    struct Batch {
        // To be forgotten before the announcements are taken.
        QStringList departedSenders;
        // Least recently announced first, so the latest announcement about an app still wins.
        QList<Announcement> announcements;
        // The latest owner of the launcher's bus name, when it changed (empty: no owner).
        std::optional<QString> launcherOwner;
    };

    // Each of these answers whether the inbox has just stopped being empty, so whoever takes
    // batches must be woken; later news joins the batch already waiting.
    bool announce(const QString& sender, const QString& appUri, const QVariantMap& properties);
    bool senderLeft(const QString& sender);
    bool launcherOwnerChanged(const QString& owner);

    // Everything that came in since the last batch; the inbox is empty afterwards.
    Batch take();

private:
    using Key = std::pair<QString, QString>; // sender, app uri
    struct Waiting {
        LauncherEntries::Change change;
        quint64 order = 0; // of its latest part
    };

    bool isEmptyLocked() const;
    void makeRoomLocked(const QString& sender);

    mutable QMutex m_mutex;
    std::map<Key, Waiting> m_waiting;
    QHash<QString, int> m_waitingBySender;
    QStringList m_departed;
    std::optional<QString> m_launcherOwner;
    quint64 m_nextOrder = 0;
};

} // namespace orvik
