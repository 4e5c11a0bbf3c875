#include "platform/linux/dbus/MprisPlayerWatch.h"

#include "platform/LogCategories.h"
#include "platform/linux/dbus/DBusValues.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <map>
#include <tuple>

namespace orvik::platform {
namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// Announcements closer together than this are sent as one.
constexpr qint64 announceSpacingMs = 100;

QDBusMessage busCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

// Follows the bus on the watch's thread; only players() is called from other threads.
class MprisPlayerWatch::Follower : public QObject {
    Q_OBJECT

public:
    Follower(MprisPlayerWatch& watch, QDBusConnection bus, int timeoutMs)
        : m_watch(watch)
        , m_bus(std::move(bus))
        , m_timeoutMs(timeoutMs)
    {
        m_clock.start();
        m_sinceAnnounced.start();
        m_announce.setSingleShot(true);
        connect(&m_announce, &QTimer::timeout, this, &Follower::announceNow);
    }

    QList<Player> players(QDeadlineTimer deadline) const
    {
        QMutexLocker locker(&m_mutex);
        while (!m_ready) {
            if (!m_readyCondition.wait(&m_mutex, deadline))
                break;
        }
        QList<Player> players;
        players.reserve(qsizetype(m_entries.size()));
        for (const auto& [name, entry] : m_entries)
            players.append(entry.player);
        return players;
    }

public slots:
    void begin()
    {
        if (!m_bus.isConnected()) {
            setReady();
            return;
        }
        // Any sender: the bus reports owners itself, which is checked on arrival. Both signals are
        // followed before the names are listed, so a player that comes meanwhile is not missed.
        m_bus.connect(QString(), busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                      SLOT(onNameOwnerChanged(QString, QString, QString, QDBusMessage)));
        m_bus.connect(QString(), MprisPlayers::objectPath, propertiesInterface,
                      QStringLiteral("PropertiesChanged"), {MprisPlayers::playerInterface}, QString(), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
        auto* listing = new QDBusPendingCallWatcher(
            m_bus.asyncCall(busCall(QStringLiteral("ListNames"), {}), m_timeoutMs), this);
        connect(listing, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                for (const QString& name : reply.arguments().constFirst().toStringList()) {
                    if (MprisPlayers::isPlayer(name) && !m_entries.count(name))
                        appeared(name, QString());
                }
            }
            setReady();
        });
    }

    void end()
    {
        m_announce.stop();
        if (!m_bus.isConnected())
            return;
        m_bus.disconnect(QString(), busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                         SLOT(onNameOwnerChanged(QString, QString, QString, QDBusMessage)));
        m_bus.disconnect(QString(), MprisPlayers::objectPath, propertiesInterface,
                         QStringLiteral("PropertiesChanged"), {MprisPlayers::playerInterface}, QString(),
                         this, SLOT(onPropertiesChanged(QDBusMessage)));
    }

    void askAll()
    {
        // A bus that went away took its players with it, though none could say so.
        if (!m_bus.isConnected()) {
            bool had = false;
            {
                QMutexLocker locker(&m_mutex);
                had = !m_entries.empty();
                m_entries.clear();
            }
            if (had)
                announce();
            return;
        }
        QStringList names;
        for (const auto& [name, entry] : m_entries)
            names.append(name);
        for (const QString& name : std::as_const(names))
            ask(name);
    }

    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner,
                            const QDBusMessage& message)
    {
        Q_UNUSED(oldOwner);
        // Only the bus itself reports owners.
        if (message.service() != busService || !MprisPlayers::isPlayer(name))
            return;
        if (newOwner.isEmpty()) {
            {
                QMutexLocker locker(&m_mutex);
                if (m_entries.erase(name) == 0)
                    return;
            }
            announce();
            return;
        }
        // A new owner is a new player, whatever the old one said.
        {
            QMutexLocker locker(&m_mutex);
            m_entries.erase(name);
        }
        appeared(name, newOwner);
    }

    void onPropertiesChanged(const QDBusMessage& message)
    {
        // The sender is the bus's word for who sent it: its unique name, which owns the player's.
        const QString sender = message.service();
        QStringList owned;
        for (const auto& [name, entry] : m_entries) {
            if (!entry.owner.isEmpty() && entry.owner == sender)
                owned.append(name);
        }
        for (const QString& name : std::as_const(owned)) {
            const auto found = m_entries.find(name);
            if (found == m_entries.end())
                continue;
            if (!found->second.heard) {
                ask(name); // nothing to merge into yet
                continue;
            }
            bool needsAsking = false;
            const std::optional<MprisPlayerState> state =
                MprisPlayers::stateWithChanges(found->second.player.state, message, &needsAsking);
            if (state)
                take(name, *state);
            if (needsAsking)
                ask(name);
        }
    }

private:
    struct Entry {
        Player player;
        // The unique name that owns the player's name (empty while not known).
        QString owner;
        bool asking = false;
        // It has answered once.
        bool heard = false;
    };

    qint64 now() const { return m_clock.elapsed() + 1; }

    void setReady()
    {
        QMutexLocker locker(&m_mutex);
        m_ready = true;
        m_readyCondition.wakeAll();
    }

    void appeared(const QString& name, const QString& owner)
    {
        {
            QMutexLocker locker(&m_mutex);
            Entry& entry = m_entries[name];
            entry.player.busName = name;
            entry.owner = owner;
        }
        if (owner.isEmpty()) {
            auto* call = new QDBusPendingCallWatcher(
                m_bus.asyncCall(busCall(QStringLiteral("GetNameOwner"), {name}), m_timeoutMs), this);
            connect(call, &QDBusPendingCallWatcher::finished, this,
                    [this, name](QDBusPendingCallWatcher* finished) {
                        finished->deleteLater();
                        const QDBusMessage reply = finished->reply();
                        const auto found = m_entries.find(name);
                        if (found == m_entries.end() || reply.type() != QDBusMessage::ReplyMessage ||
                            reply.arguments().isEmpty())
                            return;
                        QMutexLocker locker(&m_mutex);
                        if (found->second.owner.isEmpty())
                            found->second.owner = reply.arguments().constFirst().toString();
                    });
        }
        announce();
        ask(name);
    }

    void ask(const QString& name)
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end() || found->second.asking)
            return;
        found->second.asking = true;
        QDBusMessage question = QDBusMessage::createMethodCall(name, MprisPlayers::objectPath,
                                                               propertiesInterface, QStringLiteral("GetAll"));
        question.setArguments({MprisPlayers::playerInterface});
        // A player that has quit since is not started again by the question.
        question.setAutoStartService(false);
        const QString owner = found->second.owner;
        auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(question, m_timeoutMs), this);
        connect(call, &QDBusPendingCallWatcher::finished, this,
                [this, name, owner](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    answered(name, owner, finished->reply());
                });
    }

    void answered(const QString& name, const QString& owner, const QDBusMessage& reply)
    {
        const auto found = m_entries.find(name);
        // Gone, or owned by another program since the question went out.
        if (found == m_entries.end() || (!owner.isEmpty() && found->second.owner != owner))
            return;
        found->second.asking = false;
        if (reply.type() == QDBusMessage::ReplyMessage) {
            if (const std::optional<MprisPlayerState> state = MprisPlayers::stateFromReply(reply)) {
                take(name, *state);
                return;
            }
        } else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                   reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            return; // it has gone; the bus says so itself
        } else if (!m_bus.isConnected()) {
            // The bus has gone; the next refresh lets go of every player.
        } else if (isFirstReport(name + QStringLiteral(" GetAll ") + reply.errorName())) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("%1 gave no state: %2 (%3); it is left out until it answers.")
                       .arg(name, reply.errorMessage(), reply.errorName());
        }
        // No answer in time, a refusal or an answer without a state: nothing to show for now.
        if (found->second.player.answering) {
            {
                QMutexLocker locker(&m_mutex);
                found->second.player.answering = false;
            }
            announce();
        }
    }

    // Takes in what a player says now, noting when it began playing and when it was last active.
    void take(const QString& name, const MprisPlayerState& state)
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return;
        Entry& entry = found->second;
        const Player before = entry.player;
        const bool firstHeard = !entry.heard;
        const qint64 at = now();
        Player after = before;
        after.state = state;
        after.answering = true;
        if (state.playbackStatus == QLatin1String("Playing")) {
            if (after.playingSince < 0)
                after.playingSince = firstHeard ? 0 : at;
            after.lastActive = at;
        } else {
            const bool paused = state.playbackStatus == QLatin1String("Paused");
            const bool wasPaused = before.state.playbackStatus == QLatin1String("Paused");
            // Seen to stop playing or to pause; a player found paused has not been active yet.
            if (!firstHeard && (before.playingSince >= 0 || (paused && !wasPaused)))
                after.lastActive = at;
            after.playingSince = -1;
        }
        const bool changed = after.state != before.state || after.answering != before.answering ||
                             after.playingSince != before.playingSince;
        {
            QMutexLocker locker(&m_mutex);
            entry.player = after;
            entry.heard = true;
        }
        if (changed)
            announce();
    }

    void announce()
    {
        if (m_announce.isActive())
            return;
        const qint64 since = m_sinceAnnounced.elapsed();
        if (since >= announceSpacingMs)
            announceNow();
        else
            m_announce.start(int(announceSpacingMs - since));
    }

    void announceNow()
    {
        m_sinceAnnounced.restart();
        emit m_watch.changed();
    }

    MprisPlayerWatch& m_watch;
    QDBusConnection m_bus;
    const int m_timeoutMs;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceAnnounced;
    // A child, so it moves to the watch's thread with its parent.
    QTimer m_announce{this};
    // Changed only on this thread, under the lock; read here without it and elsewhere with it.
    mutable QMutex m_mutex;
    mutable QWaitCondition m_readyCondition;
    bool m_ready = false;
    std::map<QString, Entry> m_entries;
};

MprisPlayerWatch::MprisPlayerWatch(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_follower = new Follower(*this, m_bus, timeoutMs);
    m_follower->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("media players"));
    m_thread.start();
    QMetaObject::invokeMethod(m_follower, &Follower::begin, Qt::QueuedConnection);
}

MprisPlayerWatch::~MprisPlayerWatch()
{
    QMetaObject::invokeMethod(m_follower, &Follower::end, Qt::BlockingQueuedConnection);
    // Signals and answers still queued for the follower are dropped with it.
    m_thread.quit();
    m_thread.wait();
    delete m_follower;
}

std::shared_ptr<MprisPlayerWatch> MprisPlayerWatch::forBus(const QDBusConnection& bus)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<MprisPlayerWatch>> watches;
    const QMutexLocker locker(&mutex);
    std::weak_ptr<MprisPlayerWatch>& known = watches[bus.name()];
    std::shared_ptr<MprisPlayerWatch> watch = known.lock();
    if (!watch) {
        watch = std::make_shared<MprisPlayerWatch>(bus);
        // Begun on a worker of the first asker perhaps: it belongs with the event loop that
        // outlives them all.
        if (QCoreApplication* application = QCoreApplication::instance())
            watch->moveToThread(application->thread());
        known = watch;
    }
    return watch;
}

QList<MprisPlayerWatch::Player> MprisPlayerWatch::players(QDeadlineTimer deadline) const
{
    return m_follower->players(deadline);
}

void MprisPlayerWatch::refresh()
{
    QMetaObject::invokeMethod(m_follower, &Follower::askAll, Qt::QueuedConnection);
}

std::optional<MprisPlayerWatch::Player> MprisPlayerWatch::mostRecent(const QList<Player>& players)
{
    const Player* best = nullptr;
    // Playing first, then the later beginning or activity; players come in name order, so
    // keeping the first of equals keeps the first by name.
    const auto rank = [](const Player& player) {
        const bool playing = player.state.playbackStatus == QLatin1String("Playing");
        return std::tuple(playing, playing ? player.playingSince : player.lastActive);
    };
    for (const Player& player : players) {
        if (!player.showsTrack())
            continue;
        if (!best || rank(player) > rank(*best))
            best = &player;
    }
    return best ? std::optional<Player>(*best) : std::nullopt;
}

} // namespace orvik::platform

#include "MprisPlayerWatch.moc"
