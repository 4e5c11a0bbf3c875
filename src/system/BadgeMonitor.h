#pragma once

#include "platform/Clock.h"
#include "system/LauncherEntries.h"
#include "system/LauncherEntryInbox.h"
#include "system/NeededPoll.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace orvik {

// The notification badges (unread counts) that apps announce for their launcher entries on the
// session bus. Apps announce changes as they happen; the monitor publishes what they have said
// as one table from app path to badge text, and readers are told only when it changed.
// Announcements are read on a thread of their own, so a sender that floods the bus never holds
// the GUI thread: it takes what has come in as one batch per turn of its event loop.
//
// Publishing is a poll every 2 s, which bounds the work a flood causes (a table of up to a
// thousand entries, each resolved to an app) and takes in what a poll reads on its own: the
// dock's setting, apps installed since, and announcements the throttle held back. It runs only
// while some app on the bus has announced an entry: the first announcement publishes at once
// and starts it, and the departure of the last sender publishes at once and stops it.
//
// No sender holds more than a few dozen entries (LauncherEntries), and the poll forgets entries
// for apps that no tile shows, so a peer announcing for thousands of made-up apps takes no room
// from the apps on the dock.
class BadgeMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isTrusted READ isTrusted NOTIFY isTrustedChanged)

public:
    using Badges = QHash<QString, QString>; // app path -> badge text, never empty
    // Whether badges are shown (the dock's setting), read at every poll.
    using BadgeSetting = std::function<bool()>;
    // The path of the app with a desktop id ("foo.desktop"), or empty when there is none.
    using AppResolver = std::function<QString(const QString& desktopId)>;
    // The app paths the dock's tiles show.
    using ShownApps = std::function<QSet<QString>()>;

    static constexpr int pollIntervalMs = 2000;
    // How long an entry for an app that no tile shows (or that is not installed) is kept after
    // its last change: an app may announce a count before its window (and so its tile) is there.
    static constexpr int unshownGraceMs = 10000;

    // Listens on `bus` and, when the name is free, owns the launcher's bus name, since many apps
    // announce only while it has an owner. The first poll is queued at once.
    BadgeMonitor(QDBusConnection bus, platform::Clock& clock, BadgeSetting showBadges, AppResolver resolveApp,
                 QObject* parent = nullptr);
    ~BadgeMonitor() override;

    // The process-wide monitor on the session bus.
    static BadgeMonitor& shared();

    static QString launcherBusName();

    const Badges& badges() const { return m_badges; }
    // The badge text of an app, empty when it has none.
    QString badge(const QString& appPath) const { return m_badges.value(appPath); }

    // Linux has no permission to read badges: the monitor is always trusted.
    bool isTrusted() const { return m_isTrusted; }
    // Whether this monitor currently owns the launcher's bus name.
    bool ownsLauncherName() const { return m_ownsLauncherName; }

    // Entries for apps that no tile shows are forgotten (after unshownGraceMs) once this is set;
    // without it every installed app's entry is kept.
    void setShownApps(ShownApps shownApps) { m_shownApps = std::move(shownApps); }

    // Publishes what apps have announced, under the dock's setting (whose change the dock
    // reports by calling this), and starts or stops the 2 s poll as apps have entries or not.
    void poll();
    // How many entries apps have announced and the monitor keeps, for tests.
    int entryCount() const { return int(m_entries.entries().size()); }
    // Whether the 2 s poll is scheduled.
    bool isPolling() const { return m_poll.isRunning(); }

signals:
    void badgesChanged();
    void isTrustedChanged();
    void ownsLauncherNameChanged();

private:
    class Listener;

    void takeNews();
    void setBadges(const Badges& badges);
    void setOwnsLauncherName(bool owns);

    QDBusConnection m_bus;
    platform::Clock& m_clock;
    BadgeSetting m_showBadges;
    AppResolver m_resolveApp;
    ShownApps m_shownApps;
    LauncherEntries m_entries;
    Badges m_badges;
    bool m_isTrusted = true;
    bool m_ownsLauncherName = false;
    bool m_requestedLauncherName = false;
    NeededPoll m_poll;
    LauncherEntryInbox m_inbox;
    QThread m_listening;
    Listener* m_listener = nullptr; // lives on m_listening
};

} // namespace orvik
