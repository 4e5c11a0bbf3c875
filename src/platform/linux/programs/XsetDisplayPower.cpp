#include "platform/linux/programs/XsetDisplayPower.h"

#include "platform/linux/programs/ProgramRun.h"

#include <QStringList>

namespace orvik::platform {

XsetDisplayPower::XsetDisplayPower(QString program)
    : m_program(std::move(program))
{}

void XsetDisplayPower::sleepNow()
{
    // X servers without the DPMS extension (Xvfb, some remote displays) make xset print its
    // usage and still exit with status 0: what it says is captured and logged once.
    ProgramRun::start(m_program, {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
}

} // namespace orvik::platform
