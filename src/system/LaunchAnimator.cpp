/*
 * Keeps the set of bouncing paths: each start adds the path and schedules its removal
 * bounceDurationMs later on the injected clock, and listeners are told only when the set actually
 * changes.
 */
#include "system/LaunchAnimator.h"

#include "model/DockStore.h"

#include <QPointer>

#include <algorithm>

namespace orvik {

LaunchAnimator::LaunchAnimator(platform::Clock& clock, BounceSetting bounceOnLaunch, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_bounceOnLaunch(std::move(bounceOnLaunch))
{}

LaunchAnimator::~LaunchAnimator() = default;

LaunchAnimator& LaunchAnimator::shared()
{
    static LaunchAnimator* animator = new LaunchAnimator(
        platform::Clock::system(), [] { return DockStore::shared().settings().bounceOnLaunch; });
    return *animator;
}

void LaunchAnimator::startBouncing(const QString& path)
{
    if (m_bounceOnLaunch && !m_bounceOnLaunch())
        return;

    // Forget stops that have already run.
    std::erase_if(m_scheduledStops, [](const auto& timer) { return !timer->isActive(); });

    if (!m_launching.contains(path)) {
        m_launching.insert(path);
        emit launchingChanged();
    }
    // The guarded pointer makes a stop that fires after the animator is gone do nothing.
    QPointer<LaunchAnimator> self(this);
    // Earlier stops still run, so a path started at 0 s and again at 5 s stops at 8 s, not 13 s.
    m_scheduledStops.push_back(m_clock.schedule(bounceDurationMs, false, [self, path] {
        if (self)
            self->stop(path);
    }));
}

void LaunchAnimator::stop(const QString& path)
{
    if (m_launching.remove(path))
        emit launchingChanged();
}

} // namespace orvik
