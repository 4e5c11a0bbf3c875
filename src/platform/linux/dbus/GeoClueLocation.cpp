/*
 * Gets a city-level location from GeoClue on the system bus in two stages. requestAuthorization
 * asks the manager for a client object, sets its desktop id and accuracy, subscribes to its
 * LocationUpdated signal and reports an Authorization. requestLocation then starts that client and
 * waits for a location object. Every call is asynchronous and answered on the GUI thread through
 * callAsync, and results go out through the m_handlers callbacks. m_locating is the shared state:
 * requestLocation sets it, and success, fail or a denial clear it. Late replies, signals and timer
 * shots are ignored once it is false, and every end of a locate stops the client.
 */
#include "platform/linux/dbus/GeoClueLocation.h"

#include "platform/linux/dbus/DBusValues.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cmath>

namespace orvik::platform {
namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
// GeoClue's accuracy level for a city.
constexpr uint cityAccuracy = 4;
// Bounds each bus call; the locate as a whole is bounded separately by m_locateTimeoutMs.
constexpr int callTimeoutMs = 1500;

// Calls `method` and hands the reply (an error reply included) to `done` on the GUI thread.
void callAsync(const QDBusConnection& bus, QDBusMessage message, QObject* context,
               std::function<void(const QDBusMessage&)> done)
{
    // A call that times out still finishes, with an error reply that reaches `done`.
    QDBusPendingCall call = bus.asyncCall(message, callTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    // With `context` as receiver, `done` never runs after `context` is destroyed. The watcher is a
    // child of `context` and is otherwise deleted after its one answer.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

// Properties.Set takes its value as a variant, hence the QDBusVariant around `value`.
QDBusMessage clientPropertySet(const QString& path, const QString& name, const QVariant& value)
{
    QDBusMessage message = QDBusMessage::createMethodCall(GeoClueLocation::serviceName, path,
                                                          propertiesInterface, QStringLiteral("Set"));
    message.setArguments({clientInterface, name, QVariant::fromValue(QDBusVariant(value))});
    return message;
}

} // namespace

GeoClueLocation::GeoClueLocation(QDBusConnection bus, int locateTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_locateTimeoutMs(locateTimeoutMs)
{
    m_locateTimeout.setSingleShot(true);
    // The timer can fire after a locate has already ended some other way; the guard keeps that
    // from reporting a second failure.
    connect(&m_locateTimeout, &QTimer::timeout, this, [this] {
        if (m_locating)
            fail();
    });
}

GeoClueLocation::~GeoClueLocation() = default;

GeoClueLocation& GeoClueLocation::shared()
{
    // The instance is never deleted, so the lambdas that capture `this` stay valid to the end of
    // the program.
    static auto* location = new GeoClueLocation(QDBusConnection::systemBus());
    return *location;
}

void GeoClueLocation::requestAuthorization()
{
    // A second request while one is pending is dropped; its caller hears the first one's outcome.
    if (m_authorizing)
        return;
    if (!m_bus.isConnected()) {
        // Queued, so the handler runs after this call returns, as it does on the asynchronous
        // path.
        QMetaObject::invokeMethod(
            this, [this] { decide(Authorization::restricted); }, Qt::QueuedConnection);
        return;
    }
    m_authorizing = true;
    callAsync(m_bus,
              QDBusMessage::createMethodCall(serviceName, managerPath, managerInterface,
                                             QStringLiteral("GetClient")),
              this, [this](const QDBusMessage& reply) {
                  m_authorizing = false;
                  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                      const bool refused =
                          reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
                      decide(refused ? Authorization::denied : Authorization::restricted);
                      return;
                  }
                  m_clientPath = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
                  if (m_clientPath.isEmpty()) {
                      decide(Authorization::restricted);
                      return;
                  }
                  // GeoClue refuses to start a client that has not said who it is.
                  m_bus.asyncCall(clientPropertySet(m_clientPath, QStringLiteral("DesktopId"), desktopId),
                                  callTimeoutMs);
                  // Neither Set reply is awaited, so authorized is reported before GeoClue has
                  // taken either value.
                  m_bus.asyncCall(
                      clientPropertySet(m_clientPath, QStringLiteral("RequestedAccuracyLevel"), cityAccuracy),
                      callTimeoutMs);
                  // From here, every LocationUpdated of this client reaches onLocationUpdated.
                  m_bus.connect(serviceName, m_clientPath, clientInterface, QStringLiteral("LocationUpdated"),
                                this, SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath)));
                  decide(Authorization::authorized);
              });
}

void GeoClueLocation::decide(Authorization authorization)
{
    // The handler is called even when the value has not changed.
    m_authorization = authorization;
    if (m_handlers.authorizationChanged)
        m_handlers.authorizationChanged();
}

void GeoClueLocation::requestLocation()
{
    // Without a client from a successful authorization nothing is started; the failure is queued,
    // and stopClient does nothing.
    if (m_clientPath.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }
    if (m_locating)
        return;
    m_locating = true;
    // The timer starts before the Start call, so a call that hangs counts against the same limit.
    m_locateTimeout.start(m_locateTimeoutMs);
    callAsync(
        m_bus,
        QDBusMessage::createMethodCall(serviceName, m_clientPath, clientInterface, QStringLiteral("Start")),
        this, [this](const QDBusMessage& reply) {
            // A successful Start is not the result: the location comes through LocationUpdated.
            if (reply.type() == QDBusMessage::ReplyMessage || !m_locating)
                return;
            // A denial ends the locate and downgrades the authorization, and `failed` is not
            // called for it.
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) {
                m_locating = false;
                m_locateTimeout.stop();
                decide(Authorization::denied);
                return;
            }
            fail();
        });
}

// Only the new location's path is used; its properties are fetched with one GetAll.
void GeoClueLocation::onLocationUpdated(const QDBusObjectPath&, const QDBusObjectPath& newLocation)
{
    if (!m_locating)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, newLocation.path(),
                                                          propertiesInterface, QStringLiteral("GetAll"));
    message.setArguments({locationInterface});
    callAsync(m_bus, message, this, [this](const QDBusMessage& reply) {
        // The timer may have ended the locate while GetAll was pending.
        if (!m_locating)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            fail();
            return;
        }
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        // Strips any nesting of variants, e.g. a double wrapped twice becomes a plain double.
        auto plain = [](QVariant value) {
            while (value.metaType() == QMetaType::fromType<QDBusVariant>())
                value = qvariant_cast<QDBusVariant>(value).variant();
            return value;
        };
        const QVariant latitude = plain(properties.value(QStringLiteral("Latitude")));
        const QVariant longitude = plain(properties.value(QStringLiteral("Longitude")));
        bool latitudeOk = false;
        bool longitudeOk = false;
        const Coordinate coordinate{latitude.toDouble(&latitudeOk), longitude.toDouble(&longitudeOk)};
        // Both values must be real doubles and inside range: a latitude of 91.0 or a longitude of
        // -180.5 fails the locate.
        if (latitude.metaType().id() != QMetaType::Double || longitude.metaType().id() != QMetaType::Double ||
            !latitudeOk || !longitudeOk || !std::isfinite(coordinate.latitude) ||
            !std::isfinite(coordinate.longitude) || std::abs(coordinate.latitude) > 90 ||
            std::abs(coordinate.longitude) > 180) {
            fail();
            return;
        }
        // State is cleared before the handler runs, so the handler may call requestLocation again.
        m_locating = false;
        m_locateTimeout.stop();
        // One fix per request: the client is stopped as soon as a valid location arrives.
        stopClient();
        if (m_handlers.located)
            m_handlers.located(coordinate);
    });
}

// Reached from the timer, a failed Start, a bad location reply, or a request with no client.
void GeoClueLocation::fail()
{
    m_locating = false;
    m_locateTimeout.stop();
    stopClient();
    if (m_handlers.failed)
        m_handlers.failed();
}

void GeoClueLocation::stopClient()
{
    // Stop is sent without waiting for its reply.
    if (!m_clientPath.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(serviceName, m_clientPath, clientInterface,
                                                       QStringLiteral("Stop")),
                        callTimeoutMs);
}

} // namespace orvik::platform
