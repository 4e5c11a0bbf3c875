#pragma once

#include "platform/WorkArea.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

class QScreen;

namespace orvik {

// One display as the dock sees it, in global coordinates (top-left origin, y down, points).
struct DockScreen {
    // The output's name: it tells displays apart (an empty name is no display id) and is what
    // the "specific" screen setting names.
    QString name;
    QRectF frame;
    // The frame without the panels and bars other programs keep along its edges.
    QRectF visibleFrame;

    friend bool operator==(const DockScreen&, const DockScreen&) = default;
};

// The displays, the primary one first, and a signal whenever any of them is added, removed or
// changes its geometry, or a panel along their edges comes, goes or changes. The base class
// reads Qt's screens; tests override screens().
class DockScreens : public QObject {
    Q_OBJECT

public:
    // The displays with the room kept along their edges as the X11 display tells it; without
    // one, as Qt tells it.
    explicit DockScreens(QObject* parent = nullptr);
    // The displays with the room `workArea` says is kept (none: as Qt tells it).
    DockScreens(platform::WorkArea* workArea, QObject* parent);

    virtual QList<DockScreen> screens() const;

    // The part of `frame` (a display, in the X screen's pixels) that the bands in `reserved`
    // leave free. A band reaching into the display takes the display's side on the band's edge
    // up to the band's far side; the _NET_WORKAREA of the window manager is one rectangle for
    // all displays, so each display is cut by the bands that touch it alone. Bands that would
    // leave nothing free leave the display whole.
    static QRect freeArea(const QRect& frame, const QList<platform::WorkArea::Reservation>& reserved);

signals:
    // Bursts (a display plugged in changes several screens) are reported as they come; the
    // dock window controller coalesces them.
    void changed();

private:
    void watch(QScreen* screen);

    QPointer<platform::WorkArea> m_workArea;
};

} // namespace orvik
