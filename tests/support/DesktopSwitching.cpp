#include "DesktopSwitching.h"

#include <QProcess>
#include <QSignalSpy>

namespace orvik::test {

bool switchToDesktop(int index)
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QString::number(index)});
    return wmctrl.waitForFinished(1500) && wmctrl.exitStatus() == QProcess::NormalExit &&
           wmctrl.exitCode() == 0;
}

bool waitForDesktop(platform::Desktops& desktops, std::uint64_t id)
{
    QSignalSpy changed(&desktops, &platform::Desktops::currentDesktopChanged);
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (desktops.currentDesktopID() == id)
            return true;
        changed.wait(250);
    }
    return desktops.currentDesktopID() == id;
}

bool switchAndReport(platform::Desktops& desktops, int index)
{
    const std::uint64_t id = std::uint64_t(index) + 1;
    QSignalSpy changed(&desktops, &platform::Desktops::currentDesktopChanged);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!switchToDesktop(index))
            return false;
        for (int wait = 0; wait < 5; ++wait) {
            if (!changed.isEmpty() && desktops.currentDesktopID() == id)
                return true;
            changed.wait(200);
        }
    }
    return false;
}

} // namespace orvik::test
