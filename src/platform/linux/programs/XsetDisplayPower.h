#pragma once

#include "platform/DisplayPower.h"

#include <QString>

namespace orvik::platform {

// Display sleep on X11: "xset dpms force off", started and not waited for; its output is captured
// and a failure logged once.
class XsetDisplayPower final : public DisplayPower {
public:
    explicit XsetDisplayPower(QString program = QStringLiteral("xset"));

    void sleepNow() override;

private:
    QString m_program;
};

} // namespace orvik::platform
