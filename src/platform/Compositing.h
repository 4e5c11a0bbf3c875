#pragma once

#include <QObject>
#include <QRect>

class QImage;

namespace orvik::platform {

// Whether the desktop shows a translucent window over what lies beneath it. A compositing
// manager does; without one, an X server shows the window's transparent pixels as black, and
// the window has to cut itself to what it draws and lay its soft edges over the desktop's
// background itself, as panels always did before compositors.
class Compositing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Compositing() override = default;

    // True while a compositing manager runs; also true where the question does not arise (no
    // X11 display), so nothing is cut there.
    virtual bool isActive() const = 0;

    // The desktop's background picture in `area` (device pixels of the whole screen), as the
    // desktop publishes it for panels; a null image when none is published or it can't be
    // read. Parts of `area` the picture does not cover are black.
    virtual QImage background(const QRect& area) = 0;

signals:
    // A compositing manager started or stopped.
    void activeChanged();
    // The published background picture changed.
    void backgroundChanged();
};

} // namespace orvik::platform
