#pragma once

#include "platform/Compositing.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace orvik::platform {

class XcbTopWindows;

// Compositing on X11, over a connection of our own (selecting events on the root window through
// Qt's would replace the event mask Qt's connection relies on).
//
// A compositing manager owns the selection "_NET_WM_CM_S<screen>" while it runs. Its owner is
// asked once at start and then followed through XFixes selection events, which also tell when
// the owner's window goes or its connection closes (a compositor that crashed). Without XFixes
// the answer at start holds.
//
// The background is the pixmap the desktop publishes on the root window (see RootBackground.h),
// followed through the root's property events and read on request: a read waits for the
// server, which for a panel's area takes a fraction of a millisecond. Where it shows bare, no
// window covering it, is worked out from the root's children, followed through their events
// from the first question on (see XcbTopWindows), so asking costs no wait for the server.
class XcbCompositing final : public Compositing {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). Without a connection (a server that takes
    // no more clients) whether a compositing manager runs is not known, and none counts as
    // running: a window cut needlessly still shows what it draws, while one shown whole without
    // a compositor shows black around it. There is no background then.
    explicit XcbCompositing(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbCompositing() override;

    // The process-wide instance: over $DISPLAY when the application draws through xcb, else one
    // without a connection.
    static XcbCompositing& shared();

    bool isActive() const override;
    QImage background(const QRect& area) override;
    QRegion bareBackground(const QRect& area, const QList<quint32>& ignoring) override;
    QImage screen(const QRect& area) override;

    // Whether compositor changes are followed live (XFixes is there).
    bool followsChanges() const { return m_xfixesEvent != 0; }

private:
    struct Unconnected {};
    explicit XcbCompositing(Unconnected);
    void pump();
    void handle(const void* event);
    void readOwner();
    void setActive(bool active);
    bool knowsPixmap();

    XcbRootConnection m_server;
    QSocketNotifier* m_notifier = nullptr;
    std::uint32_t m_selection = 0;
    std::uint32_t m_backgroundAtoms[2] = {};
    // The first event code of XFixes, 0 without it.
    std::uint8_t m_xfixesEvent = 0;
    bool m_active = true;
    // The published pixmap, read again when a property names another; 0 when none is known to
    // be current.
    std::uint32_t m_pixmap = 0;
    bool m_pixmapKnown = false;
    // The root's children, once followed.
    std::unique_ptr<XcbTopWindows> m_topWindows;
};

} // namespace orvik::platform
