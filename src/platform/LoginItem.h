#pragma once

namespace orvik::platform {

// Whether the application starts when the user logs in, as the session keeps it.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // True only when the session will start this very program at login.
    virtual bool isEnabled() const = 0;
    // Registers or unregisters the program; false when that could not be done (then the
    // session keeps what it had).
    virtual bool setEnabled(bool enabled) = 0;

    // The session's login item for the running program (XDG autostart).
    static LoginItem& system();
};

} // namespace orvik::platform
