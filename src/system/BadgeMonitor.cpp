#include "system/BadgeMonitor.h"

#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/LogCategories.h"
#include "system/RunningAppsMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QVariantMap>

namespace orvik {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

QDBusMessage busCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

// Reads the bus signals on the listening thread and leaves what they say in the inbox, waking
// the GUI thread only when the inbox has just stopped being empty.
class BadgeMonitor::Listener : public QObject {
    Q_OBJECT

public:
    Listener(BadgeMonitor& monitor, LauncherEntryInbox& inbox)
        : m_monitor(monitor)
        , m_inbox(inbox) {}

public slots:
    void onUpdate(const QString& appUri, const QVariantMap& properties, const QDBusMessage& message) {
        // The sender is the bus's word for who sent it; nothing in the signal can claim another.
        wakeIf(m_inbox.announce(message.service(), appUri, properties));
    }

    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner,
                            const QDBusMessage& message) {
        // Only the bus itself reports owners; anyone else could claim that a sender has left.
        if (message.service() != kBusService)
            return;
        if (name == launcherBusName())
            wakeIf(m_inbox.launcherOwnerChanged(newOwner));
        if (!oldOwner.isEmpty() && newOwner.isEmpty() && name.startsWith(QLatin1Char(':')))
            wakeIf(m_inbox.senderLeft(name));
    }

private:
    void wakeIf(bool inboxWasEmpty) {
        if (inboxWasEmpty)
            QMetaObject::invokeMethod(&m_monitor, [monitor = &m_monitor] { monitor->takeNews(); },
                                      Qt::QueuedConnection);
    }

    BadgeMonitor& m_monitor;
    LauncherEntryInbox& m_inbox;
};

QString BadgeMonitor::launcherBusName() {
    return QStringLiteral("com.canonical.Unity");
}

BadgeMonitor::BadgeMonitor(QDBusConnection bus, platform::Clock& clock, BadgeSetting showBadges,
                           AppResolver resolveApp, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_clock(clock)
    , m_showBadges(std::move(showBadges))
    , m_resolveApp(std::move(resolveApp))
    , m_entries(clock)
    , m_poll(clock, pollIntervalMs, [this] { poll(); }) {
    if (m_bus.isConnected()) {
        m_listener = new Listener(*this, m_inbox);
        m_listener->moveToThread(&m_listening);
        m_listening.setObjectName(QStringLiteral("launcher entries"));
        // Any path and any sender: apps announce on paths of their own, and, while we own the
        // launcher's name, some send to us alone.
        m_bus.connect(QString(), QString(), kLauncherInterface, QStringLiteral("Update"), m_listener,
                      SLOT(onUpdate(QString, QVariantMap, QDBusMessage)));
        // Every name change, from before any announcement can arrive, so that the departure of a
        // sender is never missed however soon it leaves. Both reach the one listener, so a
        // departure is never read before what the sender announced ahead of it.
        m_bus.connect(QString(), kBusPath, kBusService, QStringLiteral("NameOwnerChanged"), m_listener,
                      SLOT(onNameOwnerChanged(QString, QString, QString, QDBusMessage)));
        m_listening.start();

        // Queued behind any other owner (another dock), so the name comes to us when it leaves.
        m_requestedLauncherName = true;
        const QDBusPendingCall request =
            m_bus.asyncCall(busCall(QStringLiteral("RequestName"), {launcherBusName(), 0u}));
        auto* watcher = new QDBusPendingCallWatcher(request, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
            const QDBusPendingReply<uint> reply = *finished;
            // 1: now the owner, 4: already was.
            if (reply.isValid() && (reply.value() == 1 || reply.value() == 4))
                setOwnsLauncherName(true);
            else if (reply.isError())
                qCWarning(lcSystem).noquote()
                    << QStringLiteral("The session bus refused the name %1: %2 (%3); badges sent to it alone "
                                      "are missed.")
                           .arg(launcherBusName(), reply.error().message(), reply.error().name());
            finished->deleteLater();
        });
    }

    QMetaObject::invokeMethod(this, &BadgeMonitor::poll, Qt::QueuedConnection);
}

BadgeMonitor::~BadgeMonitor() {
    if (m_listener) {
        m_bus.disconnect(QString(), QString(), kLauncherInterface, QStringLiteral("Update"), m_listener,
                         SLOT(onUpdate(QString, QVariantMap, QDBusMessage)));
        m_bus.disconnect(QString(), kBusPath, kBusService, QStringLiteral("NameOwnerChanged"), m_listener,
                         SLOT(onNameOwnerChanged(QString, QString, QString, QDBusMessage)));
        // Signals still queued for the listener are dropped with it; its wake-ups queued for us
        // are dropped with us.
        m_listening.quit();
        m_listening.wait();
        delete m_listener;
    }
    if (m_requestedLauncherName && m_bus.isConnected())
        m_bus.asyncCall(busCall(QStringLiteral("ReleaseName"), {launcherBusName()}));
}

void BadgeMonitor::poll() {
    // A bus that went away took every sender with it, though none could say so.
    if (m_listener && !m_bus.isConnected())
        m_entries.dropIf([](const LauncherEntries::Entry&) { return true; });
    const QList<LauncherEntries::Entry> entries = m_entries.entries();
    const std::optional<QSet<QString>> shown =
        m_shownApps ? std::optional<QSet<QString>>(m_shownApps()) : std::nullopt;
    const qint64 now = m_clock.monotonicMs();
    QList<std::pair<QString, QString>> unshown; // sender, app uri
    Badges badges;
    for (const LauncherEntries::Entry& entry : entries) {
        const QString path =
            m_resolveApp ? m_resolveApp(LauncherEntries::desktopIdOf(entry.appUri)) : QString();
        if (shown && (path.isEmpty() || !shown->contains(path))) {
            if (now - entry.changedMs >= unshownGraceMs)
                unshown.append({entry.sender, entry.appUri});
            continue;
        }
        const QString label = entry.badgeLabel();
        if (label.isEmpty() || path.isEmpty())
            continue;               // nothing ties the count to an app
        badges.insert(path, label); // the latest announcement wins
    }
    if (!unshown.isEmpty()) {
        m_entries.dropIf([&](const LauncherEntries::Entry& entry) {
            return unshown.contains(std::pair(entry.sender, entry.appUri));
        });
    }
    m_poll.keep(!m_entries.isEmpty());
    // There is no permission to check on Linux; trust stays as it was set.
    if (!m_isTrusted || !m_showBadges || !m_showBadges()) {
        setBadges({});
        return;
    }
    setBadges(badges);
}

void BadgeMonitor::setBadges(const Badges& badges) {
    if (badges == m_badges)
        return;
    m_badges = badges;
    emit badgesChanged();
}

void BadgeMonitor::setOwnsLauncherName(bool owns) {
    if (owns == m_ownsLauncherName)
        return;
    m_ownsLauncherName = owns;
    emit ownsLauncherNameChanged();
}

void BadgeMonitor::takeNews() {
    const LauncherEntryInbox::Batch batch = m_inbox.take();
    // Departures first: the inbox has already dropped what departed senders announced.
    for (const QString& sender : batch.departedSenders)
        m_entries.senderLeft(sender);
    for (const LauncherEntryInbox::Announcement& announcement : batch.announcements)
        m_entries.update(announcement.sender, announcement.appUri, announcement.change);
    if (batch.launcherOwner)
        setOwnsLauncherName(!batch.launcherOwner->isEmpty() && *batch.launcherOwner == m_bus.baseService());
    // The first entry shows at once rather than at a poll that is not scheduled; the last
    // sender's departure clears its badges at once and leaves nothing to poll.
    if (m_poll.isRunning() == m_entries.isEmpty())
        poll();
}

BadgeMonitor& BadgeMonitor::shared() {
    static BadgeMonitor* const monitor = new BadgeMonitor(
        QDBusConnection::sessionBus(), platform::Clock::system(),
        [] { return DockStore::shared().settings().showBadges; },
        [](const QString& desktopId) {
            const std::optional<platform::AppEntry> app =
                platform::AppCatalog::shared().entryForDesktopId(desktopId);
            return app ? app->path : QString();
        });
    static const bool wired = [] {
        monitor->setShownApps([] {
            QSet<QString> paths;
            for (const DockEntry& entry :
                 DockStore::shared().entries(RunningAppsMonitor::shared().regularAppPaths())) {
                if (const auto* app = entry.content.asApp())
                    paths.insert(app->path);
            }
            return paths;
        });
        // Apps read (or installed) since resolve their entries at once.
        connect(&platform::AppCatalog::shared(), &platform::AppCatalog::changed, monitor, &BadgeMonitor::poll);
        return true;
    }();
    Q_UNUSED(wired);
    return *monitor;
}

} // namespace orvik

#include "BadgeMonitor.moc"
