#include "app/SystemDock.h"

#include "app/SystemTools.h"
#include "platform/Clock.h"
#include "platform/files/Defaults.h"
#include "platform/WindowSystem.h"
#include "system/DesktopScriptRunner.h"
#include "system/RunningAppsMonitor.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

const QString& dockDomain()
{
    return DesktopScriptRunner::systemDockDomain;
}

const QString autohideValue = QStringLiteral("autohide");
const QString delayValue = QStringLiteral("autohide-delay");

// A stored number; any other type, and a number that is not finite, counts as none.
std::optional<double> numberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A stored Boolean; any other type counts as none.
std::optional<bool> booleanOf(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt;
}

} // namespace

SystemDock::SystemDock(Services services)
    : m_services(std::move(services))
{}

SystemDock::~SystemDock() = default;

SystemDock& SystemDock::shared()
{
    static SystemDock* dock = [] {
        // The running-apps monitor installs the window system of the session's display.
        RunningAppsMonitor::shared();
        Services services;
        services.defaults = &platform::Defaults::shared();
        services.tools = &SystemTools::shared();
        services.windows = &platform::WindowSystem::shared();
        services.clock = &platform::Clock::system();
        services.sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
        services.runScript = [](const QString& text) { return runAppleScript(text); };
        services.ownProcessId = QCoreApplication::applicationPid();
        return new SystemDock(std::move(services));
    }();
    return *dock;
}

bool SystemDock::isSaved() const
{
    return m_services.defaults->boolValue(savedKey);
}

std::optional<QByteArray> SystemDock::restoredDomainFile(const platform::Defaults& defaults)
{
    if (!defaults.boolValue(savedKey))
        return std::nullopt;
    // As restore() leaves it: the recorded auto-hide state, and on either path the recorded
    // delay written back (or the delay removed, when none was recorded) once it was recorded.
    const bool autohideBefore = booleanOf(defaults.object(autohideKey)).value_or(false);
    QVariantMap changes{{autohideValue, autohideBefore}};
    if (autohideBefore || defaults.boolValue(originalDelayRecordedKey)) {
        const std::optional<double> delay = numberOf(defaults.object(originalDelayKey));
        changes.insert(delayValue, delay ? QVariant(*delay) : QVariant());
    }
    return defaults.fileContents(dockDomain(), changes);
}

int SystemDock::runDefaults(const QStringList& arguments)
{
    return m_services.tools->run(SystemTools::defaultsTool, arguments);
}

void SystemDock::hide()
{
    platform::Defaults& defaults = *m_services.defaults;
    const std::optional<double> delay = numberOf(defaults.object(delayValue, dockDomain()));
    const bool autohide = booleanOf(defaults.object(autohideValue, dockDomain())).value_or(false);
    const bool hiddenAlready = delay && *delay >= hiddenThreshold;

    if (!isSaved()) {
        // A Dock hidden this way before counts as one that did not auto-hide.
        defaults.set(autohideKey, autohide && !hiddenAlready);
        defaults.set(savedKey, true);
    }
    if (!defaults.boolValue(originalDelayRecordedKey)) {
        if (!delay) {
            defaults.remove(originalDelayKey);
            defaults.set(originalDelayRecordedKey, true);
        } else if (!hiddenAlready) {
            defaults.set(originalDelayKey, *delay);
            defaults.set(originalDelayRecordedKey, true);
        }
    }

    if (!hiddenAlready) {
        runDefaults({QStringLiteral("write"), dockDomain(), delayValue, QStringLiteral("-float"),
                     SystemTools::delayText(hidingDelay)});
        runDefaults({QStringLiteral("write"), dockDomain(), autohideValue, QStringLiteral("-bool"),
                     QStringLiteral("true")});
        restart(false);
    } else if (!autohide && !setAutohideViaAppleScript(true)) {
        runDefaults({QStringLiteral("write"), dockDomain(), autohideValue, QStringLiteral("-bool"),
                     QStringLiteral("true")});
        restart(false);
    }
}

void SystemDock::writeBackRecordedDelay()
{
    platform::Defaults& defaults = *m_services.defaults;
    if (const std::optional<double> delay = numberOf(defaults.object(originalDelayKey)))
        runDefaults({QStringLiteral("write"), dockDomain(), delayValue, QStringLiteral("-float"),
                     SystemTools::delayText(*delay)});
    else
        runDefaults({QStringLiteral("delete"), dockDomain(), delayValue});
    defaults.remove(originalDelayRecordedKey);
    defaults.remove(originalDelayKey);
}

void SystemDock::restore(bool synchronous)
{
    platform::Defaults& defaults = *m_services.defaults;
    if (!isSaved())
        return;
    const bool autohideBefore = booleanOf(defaults.object(autohideKey)).value_or(false);
    defaults.remove(savedKey);
    defaults.remove(autohideKey);

    if (autohideBefore) {
        writeBackRecordedDelay();
        runDefaults({QStringLiteral("write"), dockDomain(), autohideValue, QStringLiteral("-bool"),
                     QStringLiteral("true")});
        restart(synchronous);
        return;
    }
    // The hiding delay must not outlive the hiding: a user who turns auto-hide on later would
    // get a Dock that never comes out, and the next hide would take it for one already hidden.
    // A delay that was already that long when hiding began was not recorded and stays.
    if (defaults.boolValue(originalDelayRecordedKey))
        writeBackRecordedDelay();
    if (!setAutohideViaAppleScript(false)) {
        runDefaults({QStringLiteral("write"), dockDomain(), autohideValue, QStringLiteral("-bool"),
                     QStringLiteral("false")});
        restart(synchronous);
    }
}

void SystemDock::restart(bool synchronous)
{
    const std::optional<std::uint32_t> frontmost = frontmostOtherWindow();
    m_services.tools->run(SystemTools::killallTool, {QStringLiteral("Dock")});
    if (!frontmost)
        return;
    const std::uint32_t window = *frontmost;
    if (synchronous) {
        m_services.sleep(synchronousReactivationMs);
        if (windowExists(window))
            m_services.windows->activateWindow(window);
        return;
    }
    std::erase_if(m_reactivations, [](const auto& timer) { return !timer->isActive(); });
    for (const int delayMs : reactivationDelaysMs)
        m_reactivations.push_back(
            m_services.clock->schedule(delayMs, false, [this, window] { activateIfNotFrontmost(window); }));
}

bool SystemDock::setAutohideViaAppleScript(bool autohide)
{
    return m_services.runScript(ScriptTexts::setSystemDockAutohide(autohide)).has_value();
}

std::optional<std::uint32_t> SystemDock::frontmostOtherWindow()
{
    platform::WindowSystem& windows = *m_services.windows;
    const std::uint32_t active = windows.activeWindow();
    if (active == 0)
        return std::nullopt;
    const QList<platform::WindowInfo> all = windows.windows();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [active](const platform::WindowInfo& info) { return info.id == active; });
    // A window the process of which cannot be told is not known to be ours.
    if (found != all.end() && found->pid != 0 && found->pid == m_services.ownProcessId)
        return std::nullopt;
    return active;
}

bool SystemDock::windowExists(std::uint32_t window)
{
    const QList<platform::WindowInfo> all = m_services.windows->windows();
    return std::any_of(all.begin(), all.end(),
                       [window](const platform::WindowInfo& info) { return info.id == window; });
}

void SystemDock::activateIfNotFrontmost(std::uint32_t window)
{
    if (m_services.windows->activeWindow() != window && windowExists(window))
        m_services.windows->activateWindow(window);
}

} // namespace orvik
