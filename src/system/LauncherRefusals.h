#pragma once

#include "platform/Alerts.h"
#include "platform/AppOpener.h"
#include "platform/Sounds.h"

#include <QList>
#include <QString>

namespace orvik {

// A launcher the dock would not take, and why.
struct RefusedLauncher {
    QString path;
    platform::LauncherTrust trust = platform::LauncherTrust::notALauncher;
};

// Tells the user that the dock did not start or pin launchers, and why: the beep of every
// refusal, then, for a launcher that exists but is not trusted, an alert that names the file
// and where it lies and says what would make it trusted. It offers no way to run the file
// anyway: a launcher that only looks like a document is exactly what the refusal is for.
class LauncherRefusals {
public:
    enum class Act { start, pin };

    LauncherRefusals(platform::Sounds& sounds, platform::Alerts& alerts);

    // The process-wide one, with the desktop's sounds and alerts.
    static LauncherRefusals& shared();

    // Beeps, and explains the first untrusted launcher among `refused` (naming how many more
    // there are). While its alert is open, a later refusal only beeps.
    void tell(Act act, const QList<RefusedLauncher>& refused);

    // The alert tell() shows; none (empty buttons) when no launcher among `refused` exists.
    static platform::Alert alert(Act act, const QList<RefusedLauncher>& refused);

private:
    platform::Sounds& m_sounds;
    platform::Alerts& m_alerts;
    bool m_showing = false;
};

} // namespace orvik
