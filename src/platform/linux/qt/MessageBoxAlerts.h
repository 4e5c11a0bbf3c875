#pragma once

#include "platform/Alerts.h"

namespace orvik::platform {

// Alerts as application-modal message boxes, raised above the dock.
class MessageBoxAlerts final : public Alerts {
public:
    static MessageBoxAlerts& shared();

    int runModal(const Alert& alert) override;
};

} // namespace orvik::platform
