#pragma once

#include <QString>

#include <optional>

namespace orvik::platform {

// The lock that lets one dock run per user: an exclusive flock on a file in the user's private
// runtime folder, which every login of the user shares. The kernel drops it when the holder ends in any way
// (a crash or SIGKILL included), so a dead dock never keeps the next one from starting. The descriptor is not
// inherited by launched apps, which would otherwise keep the lock alive after the dock.
class InstanceLock {
public:
    enum class State {
        acquired, // this process now holds the lock
        held,     // another process holds it
        failed,   // no lock file could be had (no private folder, a file system error)
    };

    // Tries to take the lock at `path` (by default lockPath()) without waiting. The holder names
    // `display` (the X display it shows on) to a later start.
    explicit InstanceLock(const QString& path = lockPath(), const QString& display = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }
    // The holder's process id as it wrote it, when another process holds the lock.
    std::optional<qint64> holderProcessId() const { return m_holder; }
    // The display the holder named, when another process holds the lock and named one.
    std::optional<QString> holderDisplay() const { return m_holderDisplay; }

    // "orvik.lock" in the private folder; empty when there is none.
    static QString lockPath();

private:
    State m_state = State::failed;
    int m_fd = -1;
    std::optional<qint64> m_holder;
    std::optional<QString> m_holderDisplay;
};

} // namespace orvik::platform
