#pragma once

#include <QImage>

namespace orvik::platform {

// The picture shown on the desktop of the first screen. The real backend reads what the
// desktop publishes (see FreedesktopDesktopPicture); tests install a fake.
class DesktopPicture {
public:
    virtual ~DesktopPicture() = default;

    // The picture, or a null image when there is none or it cannot be read.
    virtual QImage picture() = 0;

    // The process-wide source: the backend installed with setShared() (not owned), else the
    // freedesktop backend.
    static DesktopPicture& shared();
    static void setShared(DesktopPicture* picture);
};

} // namespace orvik::platform
