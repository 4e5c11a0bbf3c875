#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvik::platform {

// The running dock's own name on the session bus. A second start of the program, which may
// not run a dock of its own, asks the first one through it to open its settings window.
//
// The name is also the single-instance lock of the bus: a dock takes it before it reads any
// stored file, and the bus gives it to one process alone, so a second dock on the same bus
// finds the first by it whatever folder each keeps its lock file in.
class DockBusService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvik.Dock")

public:
    static inline const QString serviceName = QStringLiteral("org.orvik.Dock");
    static inline const QString objectPath = QStringLiteral("/org/orvik/Dock");
    static inline const QString interfaceName = QStringLiteral("org.orvik.Dock");

    // On the session bus.
    explicit DockBusService(QObject* parent = nullptr);
    ~DockBusService() override;

    enum class Claim {
        // The object is published and the name taken.
        ours,
        // Another process holds the name: a dock runs on this bus.
        anotherDock,
        // There is no bus, or it refused.
        unavailable,
    };
    // Publishes the object and takes the name, without waiting in the bus's queue for it.
    Claim publish();
    bool isPublished() const { return m_published; }

    // The process that holds the name, as the bus tells; none when it cannot.
    static std::optional<qint64> ownerProcessId();

    enum class Request {
        answered,
        // Delivered to the dock, which has not answered by the deadline: it opens the window
        // when it reads the request (a dock stopped or busy for a while).
        waiting,
        // No dock took the request: none has the name, or the bus refused.
        notDelivered,
    };
    // Asks the dock that owns the name to open its settings window. A dock that is still
    // starting is given until `timeoutMs` to appear.
    static Request requestOpenSettings(int timeoutMs);

public slots:
    Q_SCRIPTABLE void OpenSettings();

signals:
    void openSettingsRequested();

private:
    bool m_published = false;
};

} // namespace orvik::platform
