#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QObject;

namespace orvik::platform {

// The picture shown on the desktop of the first screen. The real backend reads what the
// desktop publishes (see FreedesktopDesktopPicture); tests install a fake.
class DesktopPicture {
public:
    using Done = std::function<void(const QImage&)>;

    virtual ~DesktopPicture() = default;

    // Reads the picture away from the GUI thread, fitted into `fitInto` (its shape kept, made
    // larger as well as smaller), and hands it to `done` on the GUI thread: a null image when there
    // is none, or it cannot be read within the budget of a picture from outside. Never from within
    // this call, and not once `context` has gone. Called on the GUI thread.
    virtual void read(QSize fitInto, QObject* context, Done done) = 0;

    // The process-wide source: the backend installed with setShared() (not owned), else the
    // freedesktop backend.
    static DesktopPicture& shared();
    static void setShared(DesktopPicture* picture);
};

} // namespace orvik::platform
