#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orvik {

// The app paths whose dock tiles bounce while their apps start. A bounce ends when the app is
// seen running, when its launch fails, or 8 s after a start, whichever comes first.
class LaunchAnimator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QString> launching READ launching NOTIFY launchingChanged)

public:
    // Whether bouncing on launch is on, read at every start.
    using BounceSetting = std::function<bool()>;

    static constexpr int bounceDurationMs = 8000;

    LaunchAnimator(platform::Clock& clock, BounceSetting bounceOnLaunch, QObject* parent = nullptr);
    ~LaunchAnimator() override;

    // The process-wide animator, reading the dock store's settings.
    static LaunchAnimator& shared();

    // The bouncing paths, exactly as they were passed in.
    const QSet<QString>& launching() const { return m_launching; }
    bool isLaunching(const QString& path) const { return m_launching.contains(path); }

    // Starts the bounce of `path` when bouncing on launch is on, and schedules its end 8 s
    // later. Every start schedules its own end; none is ever cancelled.
    void startBouncing(const QString& path);
    // Ends the bounce of `path`.
    void stop(const QString& path);

signals:
    void launchingChanged();

private:
    platform::Clock& m_clock;
    BounceSetting m_bounceOnLaunch;
    QSet<QString> m_launching;
    std::vector<std::unique_ptr<platform::ClockTimer>> m_scheduledStops;
};

} // namespace orvik
