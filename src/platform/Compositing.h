#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class QImage;
class QRegion;

namespace orvik::platform {

// Whether the desktop shows a translucent window over what lies beneath it. A compositing
// manager does; without one, an X server shows the window's transparent pixels as black, and
// the window has to cut itself to what it draws and lay its soft edges over what lies beneath
// itself, as panels always did before compositors: over the desktop's background where
// nothing else lies there, and over nothing (black) where another program's window may.
class Compositing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Compositing() override = default;

    // True while a compositing manager runs; false while none does or whether one does cannot be
    // told; true where the question does not arise (no X11 display), so nothing is cut there.
    virtual bool isActive() const = 0;

    // The desktop's background picture in `area` (device pixels of the whole screen), as the
    // desktop publishes it for panels; a null image when none is published or it can't be
    // read. Parts of `area` the picture does not cover are black.
    virtual QImage background(const QRect& area) = 0;

    // The parts of `area` (device pixels of the whole screen) where the screen shows that
    // background picture itself: no window lies there but those named in `ignoring` (native
    // window ids), which the caller accounts for itself. Empty when no picture is published.
    virtual QRegion bareBackground(const QRect& area, const QList<quint32>& ignoring) = 0;

    // What the screen shows in `area` (device pixels of the whole screen) now, opaque; a null
    // image when it can't be read. Where a window is cut away, that is what lies beneath it.
    virtual QImage screen(const QRect& area) = 0;

signals:
    // A compositing manager started or stopped.
    void activeChanged();
    // The published background picture changed.
    void backgroundChanged();
    // A window appeared, went, moved or changed size, so what covers the background may have
    // changed (followed once `bareBackground` was first asked).
    void windowsChanged();
};

} // namespace orvik::platform
