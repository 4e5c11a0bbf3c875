#include "platform/linux/x11/XcbWindowCapture.h"

#include "platform/Background.h"

#include "platform/linux/x11/XcbReply.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace orvik::platform {

namespace {

// Window trees are shallow (client, frame, root); a deeper one is not walked further.
constexpr int maxTreeDepth = 16;
// How long replies are taken in one go before the event loop gets a turn.
constexpr qint64 maxPumpTurnMs = 8;

using Reply = XcbReply<>;

template <typename T> const T* as(const Reply& reply)
{
    return static_cast<const T*>(reply.get());
}

std::optional<std::uint32_t> cardinal(const Reply& reply)
{
    const std::vector<std::uint32_t> items = propertyItems(as<xcb_get_property_reply_t>(reply));
    if (items.empty())
        return std::nullopt;
    return items.front();
}

// X sends depth-24 pixels with an undefined fourth byte; Qt's 32-bit RGB format expects it
// opaque, and painting takes it as alpha.
void makeOpaque(QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
}

} // namespace

struct XcbWindowCapture::Job {
    QList<Request> requests;
    QList<QImage> images;
    // Whether each picture came scaled and opaque from the server.
    QList<bool> ready;
    int remaining = 0;
    QPointer<QObject> context;
    std::function<void(const QList<QImage>&)> done;
    bool composited = false;
    QRect rootRect;
    struct Window {
        bool viewable = false;
        std::uint32_t visual = 0;
        int depth = 0;
        QSize size;
        QPoint onRoot;
        QPoint inTopLevel;
        bool hasTopLevelOffset = false;
    };
    QList<Window> windows;
};

XcbWindowCapture::XcbWindowCapture(const QByteArray& displayName, QObject* parent)
    : QObject(parent)
{
    m_scaling = new QThreadPool(this);
    m_scaling->setMaxThreadCount(2);
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setSingleShot(true);
    m_resumeTimer->setInterval(0);
    connect(m_resumeTimer, &QTimer::timeout, this, &XcbWindowCapture::pump);
    m_server = connectToRoot(displayName);
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;

    // Once, at start: every later request is sent without waiting.
    const QByteArray compositorSelection = "_NET_WM_CM_S" + QByteArray::number(m_server.screenNumber);
    const std::array<QByteArray, atomCount> names = {"_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP",
                                                     "_NET_WM_DESKTOP", compositorSelection};
    xcb_composite_query_version_cookie_t version{};
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const bool compositePresent = composite && composite->present;
    if (compositePresent)
        version = xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION);
    const std::vector<xcb_atom_t> atoms = internAtoms(c, {names.cbegin(), names.cend()});
    std::copy(atoms.cbegin(), atoms.cend(), m_atoms.begin());
    if (compositePresent) {
        if (auto* reply = xcb_composite_query_version_reply(c, version, nullptr)) {
            // NameWindowPixmap came with version 0.2.
            m_hasComposite = reply->major_version > 0 || reply->minor_version >= 2;
            std::free(reply);
        }
    }
    m_render = XcbRenderScaler(c, m_server.root);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbWindowCapture::pump);
}

XcbWindowCapture::~XcbWindowCapture()
{
    // A scaling still running posts to this object; it must be done before the object goes.
    m_scaling->waitForDone();
    dropConnection();
}

XcbWindowCapture& XcbWindowCapture::shared()
{
    static XcbWindowCapture* capture = new XcbWindowCapture;
    return *capture;
}

bool XcbWindowCapture::isAvailable() const
{
    return m_server.connection && !xcb_connection_has_error(m_server.connection);
}

void XcbWindowCapture::dropConnection()
{
    // The connection may be lost while the notifier is reporting it.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    if (m_server.connection)
        xcb_disconnect(m_server.connection);
    m_server = {};
}

// --- Replies ---------------------------------------------------------------------------------

void XcbWindowCapture::expect(unsigned int sequence, Handler handler)
{
    if (!isAvailable()) {
        // Nothing will answer; the step fails, later, as a lost window would.
        QTimer::singleShot(0, this, [handler = std::move(handler)] { handler(nullptr); });
        return;
    }
    m_pending.push_back({sequence, [handler = std::move(handler)](void* reply, bool) { handler(reply); }});
}

void XcbWindowCapture::expectDone(unsigned int sequence, std::function<void(bool)> handler)
{
    if (!isAvailable()) {
        QTimer::singleShot(0, this, [handler = std::move(handler)] { handler(false); });
        return;
    }
    // A checked request's error is kept for its sequence, and xcb knows it had none once a
    // later reply has come; so its answer is polled like a reply.
    m_pending.push_back({sequence, [handler = std::move(handler)](void*, bool failed) { handler(!failed); }});
}

void XcbWindowCapture::pump()
{
    if (!m_server.connection || m_pumping)
        return;
    m_pumping = true;
    xcb_connection_t* c = m_server.connection;
    // Nothing is selected on this connection: what comes as events are the errors of requests
    // that have no reply (freeing a resource whose making failed). They are taken before the
    // replies: taking them reads the socket, and a reply read then would sit in xcb's buffer
    // with the socket empty, so the notifier would never call for it and the capture would
    // hang.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        std::free(event);
    QElapsedTimer turn;
    turn.start();
    while (!m_pending.empty()) {
        // A long run of replies (pictures of many windows, from a server slow to send them) is
        // taken over several turns of the event loop, which meanwhile goes on with the rest.
        if (turn.hasExpired(maxPumpTurnMs)) {
            m_resumeTimer->start();
            break;
        }
        void* raw = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, m_pending.front().sequence, &raw, &error))
            break;
        auto answer = std::move(m_pending.front().answer);
        m_pending.pop_front();
        answer(raw, error != nullptr);
        std::free(error);
    }
    // Those the replies' reads brought in; this one reads nothing more.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c))
        std::free(event);
    m_pumping = false;
    if (std::exchange(m_sendAfterPump, false))
        sendRequests();
    if (xcb_connection_has_error(c)) {
        std::deque<Pending> lost;
        lost.swap(m_pending);
        dropConnection();
        for (Pending& pending : lost)
            pending.answer(nullptr, true);
    }
}

void XcbWindowCapture::sendRequests()
{
    // The steps that replies start go out together once the run of replies is taken: each
    // flush may wait on the socket, in both directions.
    if (m_pumping) {
        m_sendAfterPump = true;
        return;
    }
    if (!m_server.connection)
        return;
    xcb_flush(m_server.connection);
    // Flushing may have read replies off the socket, where the notifier cannot see them.
    m_resumeTimer->start();
}

// --- Sizes -----------------------------------------------------------------------------------

void XcbWindowCapture::measure(const QList<std::uint32_t>& windows, QObject* context,
                               std::function<void(const QList<QSize>&)> done)
{
    auto sizes = std::make_shared<QList<QSize>>(windows.size());
    QPointer<QObject> target(context);
    auto finish = [sizes, target, done = std::move(done)] {
        if (target)
            done(*sizes);
    };
    if (windows.isEmpty() || !isAvailable()) {
        QTimer::singleShot(0, this, std::move(finish));
        return;
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(m_server.connection, windows[i]);
        const bool last = i == windows.size() - 1;
        expect(cookie.sequence, [sizes, i, last, finish](void* raw) {
            const Reply reply(raw);
            if (const auto* geometry = as<xcb_get_geometry_reply_t>(reply))
                (*sizes)[i] = QSize(geometry->width, geometry->height);
            // Replies come in the order asked, so the last one closes the list.
            if (last)
                finish();
        });
    }
    sendRequests();
}

// --- Pictures --------------------------------------------------------------------------------

void XcbWindowCapture::capture(const QList<Request>& requests, QObject* context,
                               std::function<void(const QList<QImage>&)> done)
{
    auto job = std::make_shared<Job>();
    job->requests = requests;
    job->images.resize(requests.size());
    job->ready.resize(requests.size());
    job->windows.resize(requests.size());
    job->remaining = int(requests.size());
    job->context = context;
    job->done = std::move(done);
    if (requests.isEmpty() || !isAvailable()) {
        QTimer::singleShot(0, this, [job] {
            if (job->context)
                job->done(job->images);
        });
        return;
    }
    xcb_connection_t* c = m_server.connection;
    // Asked before the windows, so these replies are in hand when the windows' arrive: whether
    // a compositor keeps windows off screen right now, and how large the screen is.
    if (m_hasComposite && m_atoms[netWmCmOwner] != XCB_ATOM_NONE) {
        const auto owner = xcb_get_selection_owner(c, m_atoms[netWmCmOwner]);
        expect(owner.sequence, [job](void* raw) {
            const Reply reply(raw);
            const auto* selection = as<xcb_get_selection_owner_reply_t>(reply);
            job->composited = selection && selection->owner != XCB_WINDOW_NONE;
        });
    }
    const auto root = xcb_get_geometry(c, m_server.root);
    expect(root.sequence, [job](void* raw) {
        const Reply reply(raw);
        if (const auto* geometry = as<xcb_get_geometry_reply_t>(reply))
            job->rootRect = QRect(0, 0, geometry->width, geometry->height);
    });
    for (int i = 0; i < int(requests.size()); ++i)
        captureWindow(job, i);
    sendRequests();
}

void XcbWindowCapture::captureWindow(const std::shared_ptr<Job>& job, int index)
{
    xcb_connection_t* c = m_server.connection;
    const std::uint32_t window = job->requests[index].window;
    const auto attributes = xcb_get_window_attributes(c, window);
    const auto geometry = xcb_get_geometry(c, window);
    const auto onRoot = xcb_translate_coordinates(c, window, m_server.root, 0, 0);
    expect(attributes.sequence, [job, index](void* raw) {
        const Reply reply(raw);
        const auto* attrs = as<xcb_get_window_attributes_reply_t>(reply);
        job->windows[index].viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        job->windows[index].visual = attrs ? attrs->visual : 0;
    });
    expect(geometry.sequence, [job, index](void* raw) {
        const Reply reply(raw);
        if (const auto* g = as<xcb_get_geometry_reply_t>(reply)) {
            job->windows[index].size = QSize(g->width, g->height);
            job->windows[index].depth = g->depth;
        }
    });
    expect(onRoot.sequence, [this, job, index, window](void* raw) {
        const Reply reply(raw);
        const auto* translated = as<xcb_translate_coordinates_reply_t>(reply);
        Job::Window& w = job->windows[index];
        // Unmapped windows (minimised, on another desktop) have no contents to read.
        if (!translated || !w.viewable || w.size.isEmpty()) {
            finishWindow(job, index, {});
            return;
        }
        w.onRoot = QPoint(translated->dst_x, translated->dst_y);
        if (job->composited)
            captureFromTopLevel(job, index, window, 0);
        else
            captureOnScreen(job, index);
    });
}

void XcbWindowCapture::captureFromTopLevel(const std::shared_ptr<Job>& job, int index, std::uint32_t window,
                                           int depth)
{
    // The compositor keeps a pixmap for each child of the root (the window manager's frames);
    // the client window is a part of its frame's. So walk up to that child.
    if (!isAvailable()) {
        finishWindow(job, index, {});
        return;
    }
    const auto tree = xcb_query_tree(m_server.connection, window);
    expect(tree.sequence, [this, job, index, window, depth](void* raw) {
        const Reply reply(raw);
        const auto* node = as<xcb_query_tree_reply_t>(reply);
        if (!node || depth >= maxTreeDepth)
            finishWindow(job, index, {});
        else if (node->parent == m_server.root || node->parent == XCB_WINDOW_NONE)
            captureComposited(job, index, window);
        else
            captureFromTopLevel(job, index, node->parent, depth + 1);
    });
    sendRequests();
}

void XcbWindowCapture::captureComposited(const std::shared_ptr<Job>& job, int index, std::uint32_t topLevel)
{
    if (!isAvailable()) {
        finishWindow(job, index, {});
        return;
    }
    xcb_connection_t* c = m_server.connection;
    const std::uint32_t window = job->requests[index].window;
    const auto offset = xcb_translate_coordinates(c, window, topLevel, 0, 0);
    const auto frame = xcb_get_geometry(c, topLevel);
    expect(offset.sequence, [job, index](void* raw) {
        const Reply reply(raw);
        if (const auto* translated = as<xcb_translate_coordinates_reply_t>(reply)) {
            job->windows[index].inTopLevel = QPoint(translated->dst_x, translated->dst_y);
            job->windows[index].hasTopLevelOffset = true;
        }
    });
    expect(frame.sequence, [this, job, index, topLevel](void* raw) {
        const Reply reply(raw);
        const auto* g = as<xcb_get_geometry_reply_t>(reply);
        const Job::Window& w = job->windows[index];
        if (!g || !w.hasTopLevelOffset || !isAvailable()) {
            captureOnScreen(job, index);
            return;
        }
        xcb_connection_t* conn = m_server.connection;
        // The named pixmap holds the frame's border too.
        const QPoint at = w.inTopLevel + QPoint(g->border_width, g->border_width);
        const std::uint32_t pixmap = xcb_generate_id(conn);
        xcb_composite_name_window_pixmap(conn, topLevel, pixmap);
        const std::uint32_t format = m_render.formatOfDepth(g->depth);
        if (scalesOnServer(job, index, format)) {
            // The frame is not redirected after all when the naming failed (the compositor
            // just quit).
            captureScaled(job, index, pixmap, format, g->depth, QRect(at, w.size),
                          [this, job, index] { captureOnScreen(job, index); });
            xcb_free_pixmap(conn, pixmap);
            sendRequests();
            return;
        }
        const auto image =
            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, int16_t(at.x()), int16_t(at.y()),
                          uint16_t(w.size.width()), uint16_t(w.size.height()), ~0u);
        // Requests run in order: the picture is read before the pixmap goes.
        xcb_free_pixmap(conn, pixmap);
        expect(image.sequence, [this, job, index](void* imageReply) {
            if (!imageReply) {
                // The frame is not redirected after all (the compositor just quit).
                captureOnScreen(job, index);
                return;
            }
            const QSize size = job->windows[index].size;
            finishWindow(job, index, imageFromReply(imageReply, size.width(), size.height()));
        });
        sendRequests();
    });
    sendRequests();
}

void XcbWindowCapture::captureOnScreen(const std::shared_ptr<Job>& job, int index)
{
    const Job::Window& w = job->windows[index];
    const QRect onRoot(w.onRoot, w.size);
    // Only the part on the screen can be read from a window that nothing keeps off screen.
    const QRect visible = onRoot & job->rootRect;
    if (visible.isEmpty() || !isAvailable()) {
        finishWindow(job, index, {});
        return;
    }
    const QPoint from = visible.topLeft() - onRoot.topLeft();
    const std::uint32_t window = job->requests[index].window;
    const std::uint32_t format = m_render.formatOfVisual(w.visual);
    if (scalesOnServer(job, index, format)) {
        captureScaled(job, index, window, format, w.depth, QRect(from, visible.size()),
                      [this, job, index] { finishWindow(job, index, {}); });
        sendRequests();
        return;
    }
    const auto image = xcb_get_image(m_server.connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                     job->requests[index].window, int16_t(from.x()), int16_t(from.y()),
                                     uint16_t(visible.width()), uint16_t(visible.height()), ~0u);
    expect(image.sequence, [this, job, index, visible](void* raw) {
        finishWindow(job, index, raw ? imageFromReply(raw, visible.width(), visible.height()) : QImage());
    });
    sendRequests();
}

bool XcbWindowCapture::scalesOnServer(const std::shared_ptr<Job>& job, int index, std::uint32_t format) const
{
    return m_render.isAvailable() && format != 0 && !job->requests[index].size.isEmpty();
}

void XcbWindowCapture::captureScaled(const std::shared_ptr<Job>& job, int index, std::uint32_t drawable,
                                     std::uint32_t format, int depth, const QRect& source,
                                     std::function<void()> failed)
{
    const QSize size = job->requests[index].size;
    const XcbRenderScaler::Sent sent = m_render.send(m_server.connection, drawable, format, source, size);
    auto done = std::make_shared<bool>(false);
    expectDone(sent.composite, [done](bool ok) { *done = ok; });
    expect(sent.image, [this, job, index, size, depth, done, failed = std::move(failed)](void* raw) {
        if (!*done) {
            std::free(raw);
            failed();
            return;
        }
        // RENDER gives a source without alpha an opaque one: a picture ready as it is.
        finishWindow(job, index, imageFromReply(raw, size.width(), size.height(), depth != 32), true);
    });
}

QImage XcbWindowCapture::imageFromReply(void* raw, int width, int height, bool opaque) const
{
    Reply reply(raw);
    const auto* image = as<xcb_get_image_reply_t>(reply);
    if (!image || width <= 0 || height <= 0 || !m_server.connection)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(m_server.connection);
    const auto hostOrder =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == image->depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    QImage::Format format = QImage::Format_Invalid;
    if (image->depth == 24)
        format = QImage::Format_RGB32;
    else if (image->depth == 32)
        format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    // Other depths (16-bit, 30-bit colour) are rare on today's displays; those windows get the
    // placeholder rather than a guessed conversion.
    if (format == QImage::Format_Invalid || bitsPerPixel != 32 || setup->image_byte_order != hostOrder)
        return {};
    const int length = xcb_get_image_data_length(image);
    const qsizetype bytesPerLine = height > 0 ? length / height : 0;
    if (bytesPerLine < qsizetype(width) * 4)
        return {};
    uchar* data = xcb_get_image_data(image);
    void* owned = reply.release();
    return QImage(
        data, width, height, bytesPerLine, format, [](void* p) { std::free(p); }, owned);
}

void XcbWindowCapture::finishWindow(const std::shared_ptr<Job>& job, int index, QImage image, bool ready)
{
    job->images[index] = std::move(image);
    job->ready[index] = ready;
    if (--job->remaining > 0)
        return;
    QList<QImage> images = std::move(job->images);
    // The sizes of the pictures still to be made from whole windows; empty where none is.
    QList<QSize> sizes;
    bool scaling = false;
    for (qsizetype i = 0; i < images.size(); ++i) {
        sizes.append(job->ready[i] ? QSize() : job->requests[i].size);
        scaling = scaling || (!images[i].isNull() && !sizes[i].isEmpty() && images[i].size() != sizes[i]);
    }
    const auto prepare = [this, job](QList<QImage> images, const QList<QSize>& sizes) {
        for (qsizetype i = 0; i < images.size(); ++i) {
            if (images[i].isNull() || sizes[i].isEmpty())
                continue;
            if (images[i].size() != sizes[i])
                images[i] = images[i].scaled(sizes[i], Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            makeOpaque(images[i]);
        }
        QMetaObject::invokeMethod(
            this,
            [job, images = std::move(images)] {
                if (job->context)
                    job->done(images);
            },
            Qt::QueuedConnection);
    };
    // Scaling six large windows smoothly takes tens of milliseconds: off the GUI thread.
    if (scaling)
        startOn(*m_scaling, [prepare, images = std::move(images), sizes]() mutable {
            prepare(std::move(images), sizes);
        });
    else
        prepare(std::move(images), sizes);
}

// --- Raising ---------------------------------------------------------------------------------

void XcbWindowCapture::raise(std::uint32_t window)
{
    if (!isAvailable() || window == XCB_WINDOW_NONE)
        return;
    xcb_connection_t* c = m_server.connection;
    struct State {
        bool gone = false;
        std::optional<std::uint32_t> desktop;
    };
    auto state = std::make_shared<State>();
    const auto desktop = xcb_get_property(c, 0, window, m_atoms[netWmDesktop], XCB_ATOM_CARDINAL, 0, 1);
    const auto current =
        xcb_get_property(c, 0, m_server.root, m_atoms[netCurrentDesktop], XCB_ATOM_CARDINAL, 0, 1);
    expect(desktop.sequence, [state](void* raw) {
        const Reply reply(raw);
        state->gone = !reply;
        state->desktop = cardinal(reply);
    });
    expect(current.sequence, [this, state, window](void* raw) {
        const Reply reply(raw);
        if (state->gone || !isAvailable())
            return;
        const std::optional<std::uint32_t> shown = cardinal(reply);
        if (state->desktop && *state->desktop != ewmhAllDesktops && shown && *state->desktop != *shown)
            sendToRoot(m_server, m_atoms[netCurrentDesktop], m_server.root,
                       {*state->desktop, XCB_CURRENT_TIME, 0, 0, 0});
        sendToRoot(m_server, m_atoms[netActiveWindow], window, {ewmhSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    });
    sendRequests();
}

} // namespace orvik::platform
