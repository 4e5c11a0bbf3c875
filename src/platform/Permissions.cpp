#include "platform/Permissions.h"

namespace orvik::platform {

namespace {

class SessionPermissions final : public Permissions {
public:
    bool isAccessibilityTrusted() override { return true; }
    bool isScreenCaptureAllowed() override { return true; }
    void requestAccessibility() override {}
    void requestScreenCapture() override {}
};

} // namespace

Permissions& Permissions::system()
{
    static SessionPermissions permissions;
    return permissions;
}

} // namespace orvik::platform
