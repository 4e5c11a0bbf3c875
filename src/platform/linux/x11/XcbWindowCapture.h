#pragma once

#include "platform/WindowCapture.h"
#include "platform/linux/x11/XcbRenderScaler.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>

#include <array>
#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;
class QThreadPool;
class QTimer;

namespace orvik::platform {

// Window pictures over an X11 connection of our own. Nothing here waits for the server: each
// request's reply is taken with a non-blocking poll when the connection's socket has data, and
// the next step is sent from there. (libxcb, once a reply has begun to come, reads the rest of
// it before returning: a large picture from a busy server can still hold the thread a moment.)
// Replies are taken a few milliseconds' worth at a time, and the steps they start go out in one
// flush after them. Errors come back as values on that connection (no error handler can end
// the program), so a window that vanishes halfway gives no picture.
//
// With a compositing manager running (one owns _NET_WM_CM_S<screen>), a window is read from
// the off-screen pixmap the compositor keeps for its top-level frame (Composite's
// NameWindowPixmap), which holds the window whole even where other windows cover it. Without
// one, the window's on-screen part is read directly. An unmapped window (minimised, on another
// desktop) has no contents on X11 and gives no picture. The server scales each window to its
// picture (RENDER) and only the picture is read; a server without RENDER sends the window
// whole, and it is scaled on a worker thread. Either way the pictures come back on the GUI
// thread.
class XcbWindowCapture final : public QObject, public WindowCapture {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). Without a connection every answer is
    // empty, still given later.
    explicit XcbWindowCapture(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbWindowCapture() override;

    // The process-wide instance over $DISPLAY.
    static XcbWindowCapture& shared();

    bool isAvailable() const override;
    void measure(const QList<std::uint32_t>& windows, QObject* context,
                 std::function<void(const QList<QSize>&)> done) override;
    void capture(const QList<Request>& requests, QObject* context,
                 std::function<void(const QList<QImage>&)> done) override;
    void raise(std::uint32_t window) override;

    enum Atom : int { netActiveWindow, netCurrentDesktop, netWmDesktop, netWmCmOwner, atomCount };

private:
    struct Job;
    // Called with the reply (null on error, or when the connection is lost) once it arrives;
    // the handler owns the reply and frees it.
    using Handler = std::function<void(void* reply)>;
    void expect(unsigned int sequence, Handler handler);
    // For a checked request without a reply: called with whether the server carried it out, once
    // the reply of a later request has come.
    void expectDone(unsigned int sequence, std::function<void(bool done)> handler);
    // Takes the replies that have arrived, in order, and runs their handlers.
    void pump();
    // Flushes the requests made, or has pump() flush them once it is done.
    void sendRequests();
    void dropConnection();

    void captureWindow(const std::shared_ptr<Job>& job, int index);
    void captureFromTopLevel(const std::shared_ptr<Job>& job, int index, std::uint32_t window, int depth);
    void captureComposited(const std::shared_ptr<Job>& job, int index, std::uint32_t topLevel);
    void captureOnScreen(const std::shared_ptr<Job>& job, int index);
    // Whether window `index` is read scaled by the server, in `format`: RENDER is there, the
    // format known and the picture's size given.
    bool scalesOnServer(const std::shared_ptr<Job>& job, int index, std::uint32_t format) const;
    // Reads `source` of `drawable` scaled to window `index`'s picture; `failed` runs instead
    // when the drawable has gone meanwhile.
    void captureScaled(const std::shared_ptr<Job>& job, int index, std::uint32_t drawable,
                       std::uint32_t format, int depth, const QRect& source, std::function<void()> failed);
    // Stores the picture (or none) of window `index` and finishes the job after its last one.
    // `ready`: the picture has its size and no undefined padding byte.
    void finishWindow(const std::shared_ptr<Job>& job, int index, QImage image, bool ready = false);
    // Turns a GetImage reply into an image that owns it; null for pixel formats we don't read.
    // `opaque`: a depth-32 reply has opaque alpha throughout and is read as 32-bit RGB.
    QImage imageFromReply(void* reply, int width, int height, bool opaque = false) const;

    XcbRootConnection m_server;
    std::array<std::uint32_t, atomCount> m_atoms{};
    bool m_hasComposite = false;
    XcbRenderScaler m_render;
    QSocketNotifier* m_notifier = nullptr;
    QThreadPool* m_scaling = nullptr;
    struct Pending {
        unsigned int sequence = 0;
        // The reply (null on error) and whether the request failed.
        std::function<void(void* reply, bool failed)> answer;
    };
    std::deque<Pending> m_pending;
    bool m_pumping = false;
    bool m_sendAfterPump = false;
    // Runs pump() on the event loop's next turn, for replies already off the socket.
    QTimer* m_resumeTimer = nullptr;
};

} // namespace orvik::platform
