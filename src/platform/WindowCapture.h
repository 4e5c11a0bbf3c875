#pragma once

#include <QList>
#include <QObject>
#include <QSize>

#include <cstdint>
#include <functional>

class QImage;

namespace orvik::platform {

// Pictures of other applications' windows, and bringing one of them to the front. Every
// answer comes later, on the GUI thread, and never by waiting for the display: the requests
// go out at once and the replies are taken as they arrive. An answer whose `context` has been
// destroyed meanwhile is dropped. A window that is gone, or goes while it is being read, is
// answered like one that cannot be captured; it never ends the program.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;

    // Whether there is a display to read; without one every size is empty and every picture null.
    virtual bool isAvailable() const = 0;

    // The size of each window in device pixels, in the order asked; an empty size for a window
    // that is gone.
    virtual void measure(const QList<std::uint32_t>& windows, QObject* context,
                         std::function<void(const QList<QSize>& sizes)> done) = 0;

    struct Request {
        std::uint32_t window = 0;
        // The picture's size in pixels; the window is scaled to it.
        QSize size;
    };
    // A picture of each window, in the order asked; a null image for a window that shows
    // nothing to capture (gone, minimised, on another desktop).
    virtual void capture(const QList<Request>& requests, QObject* context,
                         std::function<void(const QList<QImage>& images)> done) = 0;

    // Switches to the window's desktop when it stands on another one, then asks the window
    // manager to un-minimise, raise and focus it. Does nothing for a window that is gone.
    virtual void raise(std::uint32_t window) = 0;
};

} // namespace orvik::platform
