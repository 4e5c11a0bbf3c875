#include "platform/linux/dbus/SessionBusLoss.h"

#include "platform/linux/gio/GLibIncludes.h"

#include <QPointer>

namespace orvik::platform {

// Shared with GLib's callbacks, which may come after the watcher is gone.
struct SessionBusLoss::Connection {
    QPointer<SessionBusLoss> owner;
    GDBusConnection* bus = nullptr;
    gulong closedHandler = 0;
    bool answered = false;
    bool said = false;
};

namespace {

void onClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    auto* connection = static_cast<SessionBusLoss::Connection*>(data);
    // GLib calls this in the context the connection was made in, which may be another thread's.
    QMetaObject::invokeMethod(
        connection->owner.data(),
        [connection] {
            if (connection->said || !connection->owner)
                return;
            connection->said = true;
            emit connection->owner->lost();
        },
        Qt::QueuedConnection);
}

void onBus(GObject*, GAsyncResult* result, gpointer data)
{
    auto* connection = static_cast<SessionBusLoss::Connection*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    connection->answered = true;
    if (!connection->owner) {
        // The watcher went while the bus was asked for.
        if (bus)
            g_object_unref(bus);
        delete connection;
        return;
    }
    if (!bus)
        return;
    // The shared connection: the same object every user of GLib's bus gets, so this reaches them all.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    connection->bus = bus;
    connection->closedHandler = g_signal_connect(bus, "closed", G_CALLBACK(onClosed), connection);
    if (g_dbus_connection_is_closed(bus))
        onClosed(bus, TRUE, nullptr, connection);
}

} // namespace

SessionBusLoss::SessionBusLoss(QObject* parent)
    : QObject(parent)
    , m_connection(new Connection)
{
    m_connection->owner = this;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, onBus, m_connection);
}

SessionBusLoss::~SessionBusLoss()
{
    if (!m_connection->answered) {
        // The answer, when it comes, frees the record.
        m_connection->owner = nullptr;
        return;
    }
    if (m_connection->bus) {
        g_signal_handler_disconnect(m_connection->bus, m_connection->closedHandler);
        g_object_unref(m_connection->bus);
    }
    delete m_connection;
}

} // namespace orvik::platform
