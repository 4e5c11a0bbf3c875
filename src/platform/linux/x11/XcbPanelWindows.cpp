#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/Clock.h"
#include "platform/linux/x11/XcbCompositing.h"
#include "platform/linux/x11/XcbPanelStacking.h"
#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbRootConnection.h"
#include "platform/linux/x11/XcbWorkArea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qpa/qplatformwindow.h>
#include <QtGui/qpa/qplatformwindow_p.h>
#include <QtGui/qpa/qwindowsysteminterface.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <vector>

namespace orvik::platform {

namespace {

bool isRoot(std::uint32_t window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return false;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens)) {
        if (screens.data->root == window)
            return true;
    }
    return false;
}

bool hasShapeExtension(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

// Asks for `window` at `rect` (where and how large), in the server's pixels.
void configureGeometry(xcb_connection_t* connection, xcb_window_t window, const QRect& rect)
{
    const std::uint32_t values[] = {std::uint32_t(rect.x()), std::uint32_t(rect.y()),
                                    std::uint32_t(rect.width()), std::uint32_t(rect.height())};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

} // namespace

XcbPanelWindows& XcbPanelWindows::shared()
{
    static XcbPanelWindows instance;
    return instance;
}

XcbPanelWindows::~XcbPanelWindows()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void XcbPanelWindows::prepareDockPanel(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    window.create();
    // Qt keeps the type in the window and writes it again whenever it rewrites the window's
    // hints, so later flag changes keep the dock type.
    if (auto* xcbWindow = window.nativeInterface<QNativeInterface::Private::QXcbWindow>())
        xcbWindow->setWindowType(QNativeInterface::Private::QXcbWindow::Dock);

    const auto id = static_cast<xcb_window_t>(window.winId());
    // Two plain property writes on Qt's own connection: xcb-ewmh's setters would first need its
    // whole atom table interned there, a round trip for eighty atoms to save four.
    const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_NET_WM_DESKTOP"),
                        cardinal, 32, 1, &ewmhAllDesktops);
    // Qt merges the states it sets on map (above, for stays-on-top) with those already there.
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_STICKY"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 3, states);
    xcb_flush(connection);
    m_panels.insert(id, &window);
    if (!m_frameExtentsAtom)
        m_frameExtentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    startFiltering();
    followDesktop();
}

void XcbPanelWindows::prepareDragWindow(QWindow& window)
{
    if (!qtXcbConnection())
        return;
    window.create();
    if (auto* xcbWindow = window.nativeInterface<QNativeInterface::Private::QXcbWindow>())
        xcbWindow->setWindowType(QNativeInterface::Private::QXcbWindow::Dnd);
}

void XcbPanelWindows::followDesktop()
{
    XcbWorkArea* workArea = XcbWorkArea::shared();
    if (m_follower || !workArea)
        return;
    m_follower = std::make_unique<QObject>();
    QObject::connect(workArea, &XcbWorkArea::windowManagerChanged, m_follower.get(), [this] {
        for (const int delay : arrivalChecksMs)
            QTimer::singleShot(delay, m_follower.get(), [this] { remapLostPanels(); });
    });
    // Once for a burst of moves.
    QObject::connect(workArea, &XcbWorkArea::topWindowsChanged, m_follower.get(), [this] {
        if (std::exchange(m_stackingQueued, true))
            return;
        QTimer::singleShot(0, m_follower.get(), [this] {
            m_stackingQueued = false;
            keepPanelsAbove();
        });
    });
}

void XcbPanelWindows::keepPanelsAbove()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    QList<XcbPanelStacking::Panel> panels;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        QWindow* window = it.value();
        const auto region = m_regions.constFind(it.key());
        if (!window || !window->isExposed() || region == m_regions.constEnd())
            continue;
        // Where it takes the pointer, on the screen, in the server's pixels.
        const QPoint origin = window->handle()->geometry().topLeft();
        QRegion reach;
        for (const QRect& rect : region->rects)
            reach += QRectF(QPointF(rect.topLeft()) * region->ratio, QSizeF(rect.size()) * region->ratio)
                         .toAlignedRect()
                         .translated(origin);
        panels.append({it.key(), reach});
    }
    if (!m_stacking)
        m_stacking = std::make_unique<XcbPanelStacking>(connection);
    if (const std::optional<qint64> wait = m_stacking->keepAbove(panels, Clock::system().monotonicMs()))
        QTimer::singleShot(int(*wait), m_follower.get(), [this] { keepPanelsAbove(); });
}

void XcbPanelWindows::nudge(std::uint32_t window)
{
    xcb_connection_t* connection = qtXcbConnection();
    const std::optional<QRect> rect = serverGeometry(window);
    if (!connection || !rect)
        return;
    // Both ways (i3 sets the length of its bars and grants only their depth), and where it
    // stands, or a window manager keeping the window's bottom edge in place moves it a pixel.
    configureGeometry(connection, window, QRect(rect->topLeft(), rect->size() + QSize(1, 1)));
    configureGeometry(connection, window, *rect);
    xcb_flush(connection);
}

void XcbPanelWindows::remapLostPanels()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        QWindow* window = it.value();
        if (!window || !window->isVisible())
            continue;
        const std::uint32_t id = it.key();
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            continue;
        // Withdrawn as the ICCCM has it (the unmap and a synthetic UnmapNotify to the root), so
        // a window manager that half took the window lets it go before it is mapped again.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_unmap_window(connection, id);
        xcb_unmap_notify_event_t withdrawn{};
        withdrawn.response_type = XCB_UNMAP_NOTIFY;
        withdrawn.event = root;
        withdrawn.window = id;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&withdrawn));
        m_frameRefused.remove(id);
        m_awaitingFrame.remove(id);
        // Where Qt has it, which is where the dock asked for it unless it was moved since.
        configureGeometry(connection, id, window->handle()->geometry());
        xcb_map_window(connection, id);
        xcb_flush(connection);
    }
}

bool XcbPanelWindows::isManaged(const QWindow& window) const
{
    return window.handle() && m_panels.contains(static_cast<std::uint32_t>(window.winId()));
}

void XcbPanelWindows::addProgramPosition(std::uint32_t window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    // WM_SIZE_HINTS: eighteen 32-bit fields, the flags first.
    constexpr std::uint32_t userPosition = 1u << 0;
    constexpr std::uint32_t programPosition = 1u << 2;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const int count = xcb_get_property_value_length(reply) / 4;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::vector<std::uint32_t> hints(values, values + count);
        // Only where Qt gave a position of its own: a panel placed by the system keeps it so.
        if ((hints[0] & userPosition) && !(hints[0] & programPosition)) {
            hints[0] |= programPosition;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<uint32_t>(hints.size()),
                                hints.data());
            xcb_flush(connection);
        }
    }
    free(reply);
}

void XcbPanelWindows::followFrame(std::uint32_t window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !m_frameExtentsAtom)
        return;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, m_frameExtentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    bool framed = false;
    if (reply && reply->format == 32) {
        const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            framed = framed || extents[i] != 0;
    }
    free(reply);
    if (!framed) {
        // Granted: a window manager may lay the window out afresh as it drops the border
        // (awesome does), and Qt must know where before anyone asks whether it is in its place.
        if (m_awaitingFrame.remove(window)) {
            if (const QPointer<QWindow> panel = m_panels.value(window))
                syncPosition(*panel, window, true);
        }
        return;
    }
    if (m_frameRefused.contains(window))
        return;
    // Once for each time the panel is shown, and the border alone: awesome ignores a request that
    // also moves the window.
    m_frameRefused.insert(window);
    m_awaitingFrame.insert(window);
    const std::uint32_t noBorder = 0;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_BORDER_WIDTH, &noBorder);
    xcb_flush(connection);
}

bool XcbPanelWindows::isAwaitingWindowManager(const QWindow& window) const
{
    return window.handle() && m_awaitingFrame.contains(static_cast<std::uint32_t>(window.winId()));
}

void XcbPanelWindows::startFiltering()
{
    if (m_filtering)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
    // Looked up once: the filter sees every event, the pointer's moves among them.
    if (xcb_connection_t* connection = qtXcbConnection()) {
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
        if (shape && shape->present)
            m_shapeNotify = std::uint8_t(shape->first_event + XCB_SHAPE_NOTIFY);
    }
}

std::optional<QRect> XcbPanelWindows::serverGeometry(std::uint32_t id)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return std::nullopt;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    std::optional<QRect> rect;
    if (origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(origin);
    free(geometry);
    return rect;
}

void XcbPanelWindows::syncPosition(QWindow& window, std::uint32_t id, bool atOnce)
{
    const std::optional<QRect> rect = serverGeometry(id);
    if (!rect)
        return;
    // Native pixels, as from Qt's own event handling; an unchanged geometry is ignored.
    if (atOnce)
        QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(&window,
                                                                                                  *rect);
    else
        QWindowSystemInterface::handleGeometryChange(&window, *rect);
}

std::optional<QRect> XcbPanelWindows::placedGeometry(const QWindow& window) const
{
    if (!window.handle())
        return std::nullopt;
    const std::optional<QRect> native = serverGeometry(static_cast<std::uint32_t>(window.winId()));
    if (!native)
        return std::nullopt;
    const double ratio = window.devicePixelRatio();
    return QRect(QPoint(static_cast<int>(std::lround(native->x() / ratio)),
                        static_cast<int>(std::lround(native->y() / ratio))),
                 QSize(static_cast<int>(std::lround(native->width() / ratio)),
                       static_cast<int>(std::lround(native->height() / ratio))));
}

PanelWindows::DockRule XcbPanelWindows::dockRuleOf(const QString& name)
{
    // Window managers that lay dock windows out as bars or panels of their own; every other one
    // leaves a dock window where and as large as it asks.
    if (name == QLatin1String("i3"))
        return DockRule::bar;
    if (name == QLatin1String("herbstluftwm"))
        return DockRule::panel;
    return DockRule::free;
}

PanelWindows::DockRule XcbPanelWindows::dockRule() const
{
    const XcbWorkArea* workArea = XcbWorkArea::shared();
    return workArea ? dockRuleOf(workArea->windowManagerName()) : DockRule::free;
}

void XcbPanelWindows::setKeptRoom(QWindow& window, Qt::Edge edge, const QRect& band)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return;
    // Struts count from the edges of the whole X screen, in its pixels.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const double ratio = window.devicePixelRatio();
    const QRect native(
        QPoint(int(std::lround(band.x() * ratio)), int(std::lround(band.y() * ratio))),
        QSize(int(std::lround(band.width() * ratio)), int(std::lround(band.height() * ratio))));
    // Left, right, top, bottom, then the stretch of each; all 0 keeps nothing, which a window
    // manager that keeps a panel's whole window without a strut must be told outright.
    std::array<std::uint32_t, 12> strut = {};
    if (!native.isEmpty()) {
        switch (edge) {
        case Qt::LeftEdge:
            strut[0] = std::uint32_t(native.right() + 1);
            strut[4] = std::uint32_t(native.top());
            strut[5] = std::uint32_t(native.bottom());
            break;
        case Qt::RightEdge:
            strut[1] = std::uint32_t(std::max(0, screen->width_in_pixels - native.left()));
            strut[6] = std::uint32_t(native.top());
            strut[7] = std::uint32_t(native.bottom());
            break;
        case Qt::TopEdge:
            strut[2] = std::uint32_t(native.bottom() + 1);
            strut[8] = std::uint32_t(native.left());
            strut[9] = std::uint32_t(native.right());
            break;
        case Qt::BottomEdge:
            strut[3] = std::uint32_t(std::max(0, screen->height_in_pixels - native.top()));
            strut[10] = std::uint32_t(native.left());
            strut[11] = std::uint32_t(native.right());
            break;
        }
    }
    // Written again unchanged, it would only have the window manager lay its windows out again.
    const auto id = static_cast<std::uint32_t>(window.winId());
    const auto sent = m_struts.constFind(id);
    if (sent != m_struts.constEnd() && sent.value() == strut)
        return;
    m_struts.insert(id, strut);
    if (!m_strutPartialAtom)
        m_strutPartialAtom = internAtom(connection, "_NET_WM_STRUT_PARTIAL");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), m_strutPartialAtom,
                        XCB_ATOM_CARDINAL, 32, 12, strut.data());
    xcb_flush(connection);
}

bool XcbPanelWindows::requestGeometry(QWindow& window, const QRect& frame)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return false;
    const double ratio = window.devicePixelRatio();
    configureGeometry(connection, static_cast<xcb_window_t>(window.winId()),
                      QRect(int(std::lround(frame.x() * ratio)), int(std::lround(frame.y() * ratio)),
                            int(std::max(1L, std::lround(frame.width() * ratio))),
                            int(std::max(1L, std::lround(frame.height() * ratio)))));
    xcb_flush(connection);
    return true;
}

void XcbPanelWindows::setInputRegion(QWindow& window, const QList<QRect>& region)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle() || !hasShapeExtension(connection))
        return;
    startFiltering();
    const auto id = static_cast<std::uint32_t>(window.winId());
    const Region& kept = m_regions[id] = Region{region, window.devicePixelRatio()};
    apply(id, kept);
}

void XcbPanelWindows::setVisibleRegion(QWindow& window, const std::optional<QRegion>& region)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle() || !hasShapeExtension(connection))
        return;
    startFiltering();
    const auto id = static_cast<std::uint32_t>(window.winId());
    if (region)
        m_visibleRegions.insert(id, *region);
    else
        m_visibleRegions.remove(id);
    applyVisible(id, region);
}

void XcbPanelWindows::applyVisible(std::uint32_t window, const std::optional<QRegion>& region)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    std::vector<xcb_rectangle_t> rectangles;
    if (region) {
        rectangles.reserve(static_cast<size_t>(region->rectCount()));
        for (const QRect& rect : *region)
            rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                                  static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    const auto shape = [&](xcb_window_t target) {
        if (!region)
            return xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, target, 0, 0,
                                          XCB_NONE);
        // A region's rectangles come in bands, top to bottom and left to right in each.
        return xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                            XCB_CLIP_ORDERING_YX_BANDED, target, 0, 0,
                                            static_cast<uint32_t>(rectangles.size()), rectangles.data());
    };
    xcb_discard_reply(connection, shape(window).sequence);
    // The frame is the window manager's and may be gone before its ReparentNotify comes: an
    // error about it is of no interest.
    const Frame frame = m_frames.value(window);
    if (frame.id && frame.followsShape && frame.offset.isNull())
        xcb_discard_reply(connection, shape(frame.id).sequence);
    xcb_flush(connection);
}

void XcbPanelWindows::apply(std::uint32_t window, const Region& region)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(static_cast<size_t>(region.rects.size()));
    for (const QRect& rect : region.rects) {
        if (rect.isEmpty())
            continue;
        // Round outwards so a fractional ratio never loses the edge pixel of the band.
        const int left = static_cast<int>(std::floor(rect.x() * region.ratio));
        const int top = static_cast<int>(std::floor(rect.y() * region.ratio));
        const int right = static_cast<int>(std::ceil((rect.x() + rect.width()) * region.ratio));
        const int bottom = static_cast<int>(std::ceil((rect.y() + rect.height()) * region.ratio));
        rectangles.push_back({static_cast<int16_t>(left), static_cast<int16_t>(top),
                              static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top)});
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window,
                         0, 0, static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

bool XcbPanelWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" ||
        (m_regions.isEmpty() && m_visibleRegions.isEmpty() && m_panels.isEmpty()))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        const auto found = m_regions.constFind(map->window);
        if (found != m_regions.constEnd())
            apply(map->window, found.value());
        const auto visible = m_visibleRegions.constFind(map->window);
        if (visible != m_visibleRegions.constEnd())
            applyVisible(map->window, visible.value());
        // By the time a panel is mapped, the window manager has put its frame in place.
        if (const QPointer<QWindow> panel = m_panels.value(map->window)) {
            syncPosition(*panel, map->window);
            if (XcbCompositing::shared().isActive())
                nudge(map->window);
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->event != reparent->window)
            break;
        if (isRoot(reparent->parent)) {
            m_frames.remove(reparent->window);
            break;
        }
        m_frames.insert(reparent->window, Frame{reparent->parent, QPoint(reparent->x, reparent->y), false});
        // Whether the window manager cuts the frame to the window's outline is seen when it does.
        if (xcb_connection_t* connection = qtXcbConnection(); connection && hasShapeExtension(connection))
            xcb_discard_reply(connection,
                              xcb_shape_select_input_checked(connection, reparent->parent, 1).sequence);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // A synthetic one gives the place on the screen, not in the frame.
        if (event->response_type & 0x80)
            break;
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const auto frame = m_frames.find(configure->window);
        if (configure->event == configure->window && frame != m_frames.end())
            frame->offset = QPoint(configure->x, configure->y);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        // Shown again, it is managed afresh: a window manager may frame it again.
        const auto window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        m_frameRefused.remove(window);
        m_awaitingFrame.remove(window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (!m_panels.contains(property->window) || property->state != XCB_PROPERTY_NEW_VALUE)
            break;
        if (property->atom == m_frameExtentsAtom)
            followFrame(property->window);
        else if (property->atom == XCB_ATOM_WM_NORMAL_HINTS)
            addProgramPosition(property->window);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        m_regions.remove(window);
        m_visibleRegions.remove(window);
        m_frames.remove(window);
        m_panels.remove(window);
        m_struts.remove(window);
        m_frameRefused.remove(window);
        m_awaitingFrame.remove(window);
        break;
    }
    default:
        if (m_shapeNotify && (event->response_type & ~0x80) == m_shapeNotify)
            followFrameShape(*reinterpret_cast<const xcb_shape_notify_event_t*>(event));
        break;
    }
    return false;
}

void XcbPanelWindows::followFrameShape(const xcb_shape_notify_event_t& notify)
{
    if (notify.shape_kind != XCB_SHAPE_SK_BOUNDING || !notify.shaped)
        return;
    for (auto frame = m_frames.begin(); frame != m_frames.end(); ++frame) {
        if (frame->id != notify.affected_window || frame->followsShape)
            continue;
        frame->followsShape = true;
        const auto visible = m_visibleRegions.constFind(frame.key());
        if (visible != m_visibleRegions.constEnd())
            applyVisible(frame.key(), visible.value());
    }
}

} // namespace orvik::platform
