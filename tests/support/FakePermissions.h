#pragma once

#include "platform/Permissions.h"

namespace orvik::test {

// Permissions a test grants or denies, counting the requests.
class FakePermissions : public platform::Permissions {
public:
    bool isAccessibilityTrusted() override { return accessibility; }
    bool isScreenCaptureAllowed() override { return screenCapture; }
    void requestAccessibility() override { ++accessibilityRequests; }
    void requestScreenCapture() override { ++screenCaptureRequests; }

    bool accessibility = true;
    bool screenCapture = true;
    int accessibilityRequests = 0;
    int screenCaptureRequests = 0;
};

} // namespace orvik::test
