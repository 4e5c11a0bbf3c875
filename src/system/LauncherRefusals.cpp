#include "system/LauncherRefusals.h"

#include "platform/OutsideText.h"
#include "platform/linux/qt/MessageBoxAlerts.h"
#include "platform/linux/themes/CanberraSounds.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace orvik {

namespace {

using platform::LauncherTrust;

// What the user can do about it, after where the file lies.
QString explanation(const QString& folder, LauncherTrust trust)
{
    switch (trust) {
    case LauncherTrust::notExecutable:
        return QStringLiteral(
                   "It lies in %1, outside the applications folders, and is not marked as executable. A "
                   "launcher runs the command written in it, and one that came with a download may only "
                   "look like a document. If you trust it, allow it to run as a program in its properties "
                   "in the file manager (or run chmod u+x on it), then try again.")
            .arg(folder);
    case LauncherTrust::othersMayWrite:
        return QStringLiteral(
                   "It lies in %1, outside the applications folders, and other users may change it, so "
                   "the command it runs may not be the one you trust. If you trust it, take their right "
                   "to write it away (chmod go-w), then try again.")
            .arg(folder);
    case LauncherTrust::notUsersOwn:
        return QStringLiteral(
                   "It lies in %1, outside the applications folders, and belongs to another user. To use "
                   "it, copy it into your applications folder, %2.")
            .arg(folder, platform::isolatedText(
                             QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)));
    case LauncherTrust::trusted:
    case LauncherTrust::notALauncher:
        break;
    }
    return {};
}

bool exists(const RefusedLauncher& refused)
{
    return refused.trust != LauncherTrust::trusted && refused.trust != LauncherTrust::notALauncher;
}

} // namespace

LauncherRefusals::LauncherRefusals(platform::Sounds& sounds, platform::Alerts& alerts)
    : m_sounds(sounds)
    , m_alerts(alerts)
{}

LauncherRefusals& LauncherRefusals::shared()
{
    static LauncherRefusals refusals(platform::CanberraSounds::shared(),
                                     platform::MessageBoxAlerts::shared());
    return refusals;
}

platform::Alert LauncherRefusals::alert(Act act, const QList<RefusedLauncher>& refused)
{
    const auto first = std::find_if(refused.begin(), refused.end(), exists);
    if (first == refused.end())
        return {};
    const QFileInfo file(first->path);
    // The file's own name, never the Name= inside it, which can say anything ("report.pdf").
    const QString name = platform::isolatedText(platform::boundedText(file.fileName()));
    const qsizetype others = std::count_if(refused.begin(), refused.end(), exists) - 1;

    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    if (act == Act::start)
        alert.messageText = QStringLiteral("The launcher “%1” was not started.").arg(name);
    else if (others == 0)
        alert.messageText = QStringLiteral("The launcher “%1” was not added to the dock.").arg(name);
    else
        alert.messageText =
            QStringLiteral("The launcher “%1” and %2 more were not added to the dock.").arg(name).arg(others);
    alert.informativeText =
        explanation(platform::isolatedText(platform::boundedText(file.absolutePath())), first->trust);
    alert.buttons = {QStringLiteral("OK")};
    return alert;
}

void LauncherRefusals::tell(Act act, const QList<RefusedLauncher>& refused)
{
    if (refused.isEmpty())
        return;
    m_sounds.beep();
    const platform::Alert shown = alert(act, refused);
    if (shown.buttons.isEmpty() || m_showing)
        return;
    m_showing = true;
    m_alerts.runModal(shown);
    m_showing = false;
}

} // namespace orvik
