/*
 * Runs a D-Bus server and a client connected to it inside this process, and answers each method
 * call with arguments the fuzzer set. shared() builds one peer on first use and never destroys it,
 * so every input reuses the same connection. The constructor waits until the server side exists
 * and has registered the Answerer at objectPath. reply() stores the arguments in the Answerer,
 * sends a call to that path, and pumps the event loop until it finishes, so the Answerer and the
 * caller take turns on one thread.
 */
#include "DBusPeer.h"

#include "FuzzEnvironment.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>

#include <cstdlib>

namespace orvik::fuzz {
namespace {

// Answers every call with the arguments the fuzzer set; an answer that cannot be marshalled
// becomes an error, so the caller never waits for its time-out.
class Answerer final : public QDBusVirtualObject {
public:
    QVariantList arguments;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // createReply marshals the stored arguments. If sending fails, an error reply with no
        // arguments goes back instead, and reply() turns that into none.
        if (!connection.send(message.createReply(arguments)))
            connection.send(message.createErrorReply(QStringLiteral("org.orvik.Fuzz.Unsendable"), {}));
        return true;
    }
};

const QString objectPath = QStringLiteral("/org/orvik/Fuzz");

template <typename Done> void waitFor(Done&& done)
{
    // Waits up to 5 seconds in total, handling events in slices of at most 50 ms.
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            std::abort(); // the private connection itself broke: not a finding of any decoder
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

} // namespace

struct DBusPeer::Ends {
    QDBusServer server{QStringLiteral("unix:dir=") + scratchFolder()};
    Answerer answerer;
    std::optional<QDBusConnection> serverSide;
    std::optional<QDBusConnection> client;
};

DBusPeer& DBusPeer::shared()
{
    static DBusPeer* peer = new DBusPeer;
    return *peer;
}

DBusPeer::DBusPeer()
    : m_ends(std::make_unique<Ends>())
{
    setUp();
    Ends& ends = *m_ends;
    if (!ends.server.isConnected())
        std::abort();
    // The lambda holds `ends` by reference. This stays valid because the Ends live as long as the
    // never-destroyed peer.
    QObject::connect(&ends.server, &QDBusServer::newConnection, [&ends](const QDBusConnection& connection) {
        ends.serverSide.emplace(connection);
        ends.serverSide->registerVirtualObject(objectPath, &ends.answerer);
    });
    ends.client.emplace(QDBusConnection::connectToPeer(ends.server.address(), QStringLiteral("orvik-fuzz")));
    // Both conditions are needed: the client may report connected before the server's
    // newConnection handler has registered the Answerer.
    waitFor([&ends] { return ends.serverSide.has_value() && ends.client->isConnected(); });
}

std::optional<QDBusMessage> DBusPeer::reply(const QVariantList& arguments)
{
    // Must be set before the call is sent, because handleMessage reads it when processEvents
    // delivers the call inside waitFor.
    m_ends->answerer.arguments = arguments;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString(), objectPath, QStringLiteral("org.orvik.Fuzz"), QStringLiteral("Get"));
    QDBusPendingCall pending = m_ends->client->asyncCall(call, 5000);
    waitFor([&pending] { return pending.isFinished(); });
    const QDBusMessage reply = pending.reply();
    // Error replies, including org.orvik.Fuzz.Unsendable, have another type and give none.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

} // namespace orvik::fuzz
