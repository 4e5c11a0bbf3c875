#pragma once

#include "platform/PanelWindows.h"

namespace orvik::platform {

// Dock panels on X11, through the connection Qt draws with (so the hints are ordered before
// Qt's own map request): window type _NET_WM_WINDOW_TYPE_DOCK, _NET_WM_DESKTOP 0xFFFFFFFF,
// sticky and skipped by taskbars and pagers, and an input shape (SHAPE extension, input kind)
// that leaves the drawing untouched. Does nothing when the application does not draw through
// xcb (offscreen, Wayland).
class XcbPanelWindows final : public PanelWindows {
public:
    void prepareDockPanel(QWindow& window) override;
    void setInputRegion(QWindow& window, const QList<QRect>& region) override;

    // The process-wide instance.
    static XcbPanelWindows& shared();
};

} // namespace orvik::platform
