#pragma once

#include <QObject>

namespace orvik::platform {

// The session bus daemon going away (the daemon killed, a session that ends around the dock).
// GLib's shared connection to the bus, which GSettings, dconf and gvfs take, raises SIGTERM when
// the bus closes it, which would end the dock as if asked to; the dock runs on without the bus
// instead, and its services find no peers there. Once lost() is said, nothing waits on the bus:
// calls on a closed connection fail at once.
class SessionBusLoss : public QObject {
    Q_OBJECT

public:
    // Takes GLib's shared session connection without waiting for it.
    explicit SessionBusLoss(QObject* parent = nullptr);
    ~SessionBusLoss() override;

signals:
    // Once, on the GUI thread, when the bus has gone.
    void lost();

public:
    // What GLib's callbacks share with the watcher; public for them alone.
    struct Connection;

private:
    Connection* m_connection;
};

} // namespace orvik::platform
