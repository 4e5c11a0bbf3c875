#pragma once

namespace orvik::platform {

// The two permissions the window previews and the notification badges would need on a desktop
// that gates them: reading other apps' windows (accessibility) and capturing the screen. An
// X11 session gates neither: any client may read other windows and capture them, so the
// session's own permissions are always granted and asking for them does nothing. Tests
// install a fake that can deny them.
class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool isAccessibilityTrusted() = 0;
    virtual bool isScreenCaptureAllowed() = 0;
    // Asks the user for the permission where the desktop has such a request; the answer comes
    // through the checks above later.
    virtual void requestAccessibility() = 0;
    virtual void requestScreenCapture() = 0;

    // The session's permissions: both granted.
    static Permissions& system();
};

} // namespace orvik::platform
