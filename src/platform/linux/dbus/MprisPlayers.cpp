/*
 * Blocking MPRIS questions and commands on one D-Bus connection, plus the parsing that turns
 * replies and PropertiesChanged signals into MprisPlayerState. Each call goes through callBefore,
 * which bounds the wait by a deadline, never starts a service and logs a refusal only when
 * isFirstReport lets it; callBus aims it at the bus daemon. Reply values pass through unwrapped,
 * toMap, toText and toTextList, which take only the types they expect and otherwise yield empty
 * values. takeProperties fills a state from a property map, and both stateFromReply and
 * stateWithChanges reject a result that has no playback status.
 */
#include "platform/linux/dbus/MprisPlayers.h"

#include "platform/LogCategories.h"
#include "platform/linux/dbus/DBusValues.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>

namespace orvik::platform {
namespace {

const QString& objectPath = MprisPlayers::objectPath;
const QString& playerInterface = MprisPlayers::playerInterface;

// Players that only mirror whichever other player is active; asking them would show the same
// track twice under another name.
const QStringList mirroringPlayers = {QStringLiteral("org.mpris.MediaPlayer2.playerctld")};

// A forever deadline becomes -1, which QtDBus takes as its default timeout rather than no limit.
int timeoutOf(QDeadlineTimer deadline) {
    if (deadline.isForever()) {
        return -1;
    }
    // Clamped to 1 ms because the deadline can run out between the caller's check and here; a
    // remaining time of 0 still gives a positive timeout.
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

// Sends `message` and waits for the answer until the deadline; an expired deadline sends nothing.
std::optional<QDBusMessage> callBefore(const QDBusConnection& bus, QDBusMessage message,
                                       QDeadlineTimer deadline) {
    // Nothing is sent, and the caller cannot tell this apart from a failed call.
    if (deadline.hasExpired() || !bus.isConnected()) {
        return std::nullopt;
    }
    // Turned off so that asking a name that has no owner never launches a player.
    message.setAutoStartService(false);
    QDBusMessage reply = bus.call(message, QDBus::Block, timeoutOf(deadline));
    // Any non-reply, such as an error or a timeout, ends as nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Players are asked again and again; a refusal is said once for each player and kind.
        // The bus itself answering "no such name" only means a player has gone.
        const bool refused = reply.type() == QDBusMessage::ErrorMessage &&
                             message.service() != QLatin1String("org.freedesktop.DBus") &&
                             reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
        // The key joins service, member and error name, so for example a repeated GetAll refusal
        // from one player with the same error is logged only once.
        if (refused && isFirstReport(message.service() + QLatin1Char(' ') + message.member() +
                                     QLatin1Char(' ') + reply.errorName())) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("%1 refused %2: %3 (%4)")
                       .arg(message.service(), message.member(), reply.errorMessage(), reply.errorName());
        }
        return std::nullopt;
    }
    return reply;
}

std::optional<QDBusMessage> callBus(const QDBusConnection& bus, const QString& method,
                                    const QVariantList& arguments, QDeadlineTimer deadline) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    return callBefore(bus, message, deadline);
}

// A value as it comes out of a D-Bus reply: variants and marshalled containers unwrapped.
QVariant unwrapped(QVariant value) {
    // A loop, because a variant can hold another variant.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

QVariantMap toMap(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    // Marshalled containers arrive as QDBusArgument; an already demarshalled map goes through
    // toMap, and any other type gives an empty map.
    if (plain.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(plain);
        // Unmarshalling trusts the signature: keys of another type would be read as string
        // pointers, so only the string-to-variant maps players are meant to send are taken.
        if (argument.currentSignature() == QLatin1String("a{sv}")) {
            return qdbus_cast<QVariantMap>(argument);
        }
        return {};
    }
    return plain.toMap();
}

QString toText(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    // A missing key gives an invalid QVariant, so it also yields an empty string.
    return plain.metaType() == QMetaType::fromType<QString>() ? plain.toString() : QString();
}

// Artists are a list of strings by the standard; some players send a single string.
QStringList toTextList(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    if (plain.metaType() == QMetaType::fromType<QStringList>()) {
        return plain.toStringList();
    }
    if (plain.metaType() == QMetaType::fromType<QString>()) {
        return {plain.toString()};
    }
    if (plain.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(plain);
        // Only an array of strings is read; any other array gives an empty list.
        if (argument.currentType() == QDBusArgument::ArrayType &&
            argument.currentSignature() == QLatin1String("as")) {
            return qdbus_cast<QStringList>(argument);
        }
    }
    return {};
}

// Takes the playback status and the track out of `properties`, where present.
void takeProperties(MprisPlayerState& state, const QVariantMap& properties)
{
    const auto status = properties.constFind(QStringLiteral("PlaybackStatus"));
    if (status != properties.constEnd()) {
        // A status absent from the map leaves the earlier value, which is how stateWithChanges
        // keeps the old status when only Metadata changed.
        state.playbackStatus = toText(*status);
    }
    const auto metadata = properties.constFind(QStringLiteral("Metadata"));
    if (metadata != properties.constEnd()) {
        const QVariantMap fields = toMap(*metadata);
        // When Metadata is present, every track field is overwritten, so an empty or malformed map
        // clears title, artists, album and art.
        state.hasTrack = !fields.isEmpty();
        state.title = toText(fields.value(QStringLiteral("xesam:title")));
        state.artists = toTextList(fields.value(QStringLiteral("xesam:artist")));
        state.album = toText(fields.value(QStringLiteral("xesam:album")));
        state.artUrl = toText(fields.value(QStringLiteral("mpris:artUrl")));
    }
}

} // namespace

bool MprisPlayers::isSpotify(const QString& name)
{
    // Matches the name itself or the name followed by a dot and a suffix; a name that only begins
    // with the same letters does not match.
    return name == spotifyBusName || name.startsWith(spotifyBusName + QLatin1Char('.'));
}

bool MprisPlayers::isPlayer(const QString& name)
{
    // The bare prefix with nothing after it is not a player, and mirroring players are excluded.
    return name.startsWith(busNamePrefix) && name.size() > busNamePrefix.size() &&
           !mirroringPlayers.contains(name);
}

MprisPlayers::MprisPlayers(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

bool MprisPlayers::isRunning(const QString& busName, QDeadlineTimer deadline) const {
    const auto reply = callBus(m_bus, QStringLiteral("NameHasOwner"), {busName}, deadline);
    // A failed call, a passed deadline or a missing argument all count as not running.
    return reply && !reply->arguments().isEmpty() && reply->arguments().constFirst().toBool();
}

std::optional<MprisPlayerState> MprisPlayers::state(const QString& busName, QDeadlineTimer deadline) const
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    message.setArguments({playerInterface});
    const auto reply = callBefore(m_bus, message, deadline);
    if (!reply) {
        return std::nullopt;
    }
    return stateFromReply(*reply);
}

std::optional<MprisPlayerState> MprisPlayers::stateFromReply(const QDBusMessage& reply) {
    if (reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    MprisPlayerState state;
    takeProperties(state, toMap(reply.arguments().constFirst()));
    // A reply with metadata but no PlaybackStatus is not taken as a state.
    if (state.playbackStatus.isEmpty()) {
        return std::nullopt;
    }
    return state;
}

std::optional<MprisPlayerState> MprisPlayers::stateWithChanges(MprisPlayerState state,
                                                               const QDBusMessage& signal, bool* needsAsking)
{
    const QVariantList arguments = signal.arguments();
    // PropertiesChanged carries the interface, the changed properties and the invalidated names; a
    // signal for another interface is ignored.
    if (arguments.size() != 3 || toText(arguments.at(0)) != playerInterface) {
        return std::nullopt;
    }
    // Merges into the copy passed in, so any property the signal does not name keeps its previous
    // value.
    takeProperties(state, toMap(arguments.at(1)));
    const QStringList invalidated = toTextList(arguments.at(2));
    // Set even when nullopt is returned below, so a caller can ask the player again after a signal
    // that invalidated the status.
    if (needsAsking) {
        *needsAsking = invalidated.contains(QStringLiteral("PlaybackStatus")) ||
                       invalidated.contains(QStringLiteral("Metadata"));
    }
    if (state.playbackStatus.isEmpty()) {
        return std::nullopt;
    }
    return state;
}

bool MprisPlayers::send(const QString& busName, Command command, QDeadlineTimer deadline) const {
    QString method;
    switch (command) {
    case Command::PlayPause:
        method = QStringLiteral("PlayPause");
        break;
    case Command::Next:
        method = QStringLiteral("Next");
        break;
    case Command::Previous:
        method = QStringLiteral("Previous");
        break;
    }
    // True for any reply message; the reply's content is not looked at.
    return callBefore(m_bus, QDBusMessage::createMethodCall(busName, objectPath, playerInterface, method),
                      deadline)
        .has_value();
}

} // namespace orvik::platform
