#pragma once

#include "platform/LocationProvider.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>

namespace orvik::platform {

// The user's location from GeoClue2 on the system bus, at city accuracy.
//
// Linux has no permission prompt of its own: the authorization is decided by asking GeoClue for
// a client. No GeoClue on the bus counts as restricted, GeoClue refusing the client (its agent
// said no) as denied, a client as authorized. Every call is asynchronous.
class GeoClueLocation final : public QObject, public LocationProvider {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.GeoClue2");
    static inline const QString desktopId = QStringLiteral("orvik");
    // How long one location request may take, by default, before it counts as failed.
    static constexpr int defaultLocateTimeoutMs = 30000;

    explicit GeoClueLocation(QDBusConnection bus, int locateTimeoutMs = defaultLocateTimeoutMs,
                             QObject* parent = nullptr);
    ~GeoClueLocation() override;

    // On the system bus.
    static GeoClueLocation& shared();

    Authorization authorization() const override { return m_authorization; }
    void requestAuthorization() override;
    void requestLocation() override;
    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

private slots:
    void onLocationUpdated(const QDBusObjectPath& oldLocation, const QDBusObjectPath& newLocation);

private:
    void decide(Authorization authorization);
    void fail();
    void stopClient();

    QDBusConnection m_bus;
    Handlers m_handlers;
    Authorization m_authorization = Authorization::notDetermined;
    QString m_clientPath;
    bool m_authorizing = false;
    bool m_locating = false;
    int m_locateTimeoutMs;
    QTimer m_locateTimeout;
};

} // namespace orvik::platform
