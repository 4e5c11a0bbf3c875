#include "platform/linux/programs/XsetDisplayPower.h"

#include <QProcess>
#include <QStringList>

namespace orvik::platform {

XsetDisplayPower::XsetDisplayPower(QString program)
    : m_program(std::move(program))
{}

void XsetDisplayPower::sleepNow()
{
    QProcess::startDetached(m_program,
                            {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
}

} // namespace orvik::platform
