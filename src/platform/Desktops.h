#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

namespace orvik::platform {

// The virtual desktops of the window manager. A desktop is named by a positive id; the first
// desktop is 1, and 0 is never an id, so "no desktop" is always told apart from the first one.
class Desktops : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Desktops() override = default;

    // Whether desktop ids can be had at all in this session (an X11 display with a window
    // manager connection); false offscreen and under Wayland.
    virtual bool isAvailable() const = 0;
    // The active desktop's id; none when it cannot be had.
    virtual std::optional<std::uint64_t> currentDesktopID() const = 0;

    // The process-wide desktops: they forward to the backend installed with setShared() (none
    // until then, which has no desktops), and repeat its change signal. References taken early
    // stay valid; the backend is not owned and may be replaced or removed with nullptr.
    static Desktops& shared();
    static void setShared(Desktops* desktops);

signals:
    // The active desktop changed (the new id is read with currentDesktopID()).
    void currentDesktopChanged();
};

} // namespace orvik::platform
