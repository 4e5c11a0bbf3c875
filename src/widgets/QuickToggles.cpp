/*
 * Keeps the three states of the quick-toggles widget current and carries out its buttons. Dark
 * Mode is read on each refresh and whenever the appearance reports a change. Wi-Fi power and mute
 * are read only when the poll is kept, which depends on the dock holding the widget. Every answer
 * arrives in a callback that goes through a setter, and a setter emits only when the state really
 * changes. Each action starts its script or call and then asks for a delayed refresh, so the shown
 * state catches up with what the action did.
 */
#include "widgets/QuickToggles.h"

#include "model/DockStore.h"
#include "platform/Appearance.h"
#include "platform/DisplayPower.h"
#include "platform/WiFi.h"
#include "platform/linux/dbus/NetworkManagerWiFi.h"
#include "platform/linux/dbus/PortalAppearance.h"
#include "platform/linux/programs/XsetDisplayPower.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace orvik {

QuickToggles::QuickToggles(platform::Clock& clock, ScriptRunner& scripts, platform::Appearance& appearance,
                           platform::WiFi& wifi, platform::DisplayPower& displays,
                           std::function<bool()> hasQuickToggles, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_appearance(appearance)
    , m_wifi(wifi)
    , m_displays(displays)
    , m_hasQuickToggles(std::move(hasQuickToggles))
    , m_poll(clock, refreshIntervalMs, [this] { refresh(); })
    , m_soundScripts(scripts, QStringLiteral("sound server"))
    , m_appearanceScripts(scripts, QStringLiteral("appearance"))
{
    connect(&m_appearance, &platform::Appearance::changed, this, &QuickToggles::refresh);
    // Queued so that the first readings, and the signals they may emit, come after construction
    // has returned and the caller has had a chance to connect.
    QMetaObject::invokeMethod(this, &QuickToggles::refresh, Qt::QueuedConnection);
}

QuickToggles::~QuickToggles() = default;

QuickToggles& QuickToggles::shared()
{
    // The instance and the Wi-Fi and display objects it holds references to are created on the
    // first call and never destroyed here, so those references stay valid for as long as the
    // instance lives.
    static auto* wifi = new platform::NetworkManagerWiFi();
    static auto* displays = new platform::XsetDisplayPower();
    static auto* toggles = new QuickToggles(
        platform::Clock::system(), ScriptRunner::shared(), platform::PortalAppearance::shared(), *wifi,
        *displays, [] { return DockStore::shared().hasWidget(WidgetKind::quickToggles); });
    return *toggles;
}

void QuickToggles::refresh()
{
    // Dark Mode is read before the poll check, so it stays current even while the dock has no
    // quick-toggles widget and no timer is kept.
    readDarkMode();
    // When no answerer was given, or it reports no widget, keep is handed false and the Wi-Fi and
    // mute reads are skipped.
    if (!m_poll.keep(m_hasQuickToggles && m_hasQuickToggles()))
        return;
    // The QPointer drops an answer that arrives after the toggles are destroyed. An empty answer,
    // meaning no Wi-Fi, shows as off.
    m_wifi.readPower([toggles = QPointer<QuickToggles>(this)](std::optional<bool> power) {
        if (toggles)
            toggles->setWiFiOn(power.value_or(false));
    });
    readMute();
}

bool QuickToggles::isBusy() const
{
    // Wi-Fi reads and the timers from refreshSoon are not counted here.
    return m_darkRead.underWay || m_muteRead.underWay || m_soundScripts.pending() > 0 ||
           m_appearanceScripts.pending() > 0;
}

void QuickToggles::readDarkMode()
{
    // exchange sets underWay and returns its old value. While a read is out, any number of further
    // requests only set again, so they lead to at most one follow-up read.
    if (std::exchange(m_darkRead.underWay, true)) {
        m_darkRead.again = true;
        return;
    }
    m_appearance.readDark([toggles = QPointer<QuickToggles>(this)](bool dark) {
        if (!toggles)
            return;
        toggles->m_darkRead.underWay = false;
        toggles->setDarkMode(dark);
        // Unlike mute, the follow-up Dark Mode read is made whether or not the widget is still in
        // the dock.
        if (std::exchange(toggles->m_darkRead.again, false))
            toggles->readDarkMode();
    });
}

void QuickToggles::readMute()
{
    if (std::exchange(m_muteRead.underWay, true)) {
        m_muteRead.again = true;
        return;
    }
    m_soundScripts.run(ScriptTexts::outputMuted(), [this](const std::optional<QString>& answer) {
        m_muteRead.underWay = false;
        // No answer keeps the state; any answer but "true" reads as not muted.
        if (answer)
            setMuted(*answer == QLatin1String("true"));
        // again is cleared in either case, but the follow-up is skipped when the widget has left
        // the dock since the request.
        if (std::exchange(m_muteRead.again, false) && m_hasQuickToggles && m_hasQuickToggles())
            readMute();
    });
}

void QuickToggles::refreshSoon()
{
    // Finished timers are dropped before each new one so the vector does not grow with every call.
    // Timers still running are kept, so two quick calls give two refreshes.
    std::erase_if(m_soonTimers, [](const auto& timer) { return !timer->isActive(); });
    m_soonTimers.push_back(m_clock.schedule(refreshSoonDelayMs, false, [this] { refresh(); }));
}

void QuickToggles::toggleDarkMode()
{
    m_appearanceScripts.run(ScriptTexts::toggleDarkMode());
    refreshSoon();
}

void QuickToggles::toggleMute()
{
    m_soundScripts.run(ScriptTexts::toggleOutputMute());
    refreshSoon();
}

void QuickToggles::toggleWiFi()
{
    // The new power is the opposite of a fresh reading rather than of m_isWiFiOn, which starts as
    // true and may be stale.
    m_wifi.readPower([toggles = QPointer<QuickToggles>(this)](std::optional<bool> power) {
        if (!toggles || !power)
            return;
        toggles->m_wifi.setPower(!*power);
        toggles->refreshSoon();
    });
}

void QuickToggles::sleepDisplay()
{
    m_displays.sleepNow();
}

void QuickToggles::setDarkMode(bool dark)
{
    // Repeating the current value emits nothing, so a refresh that finds no change is silent.
    if (m_isDarkMode == dark)
        return;
    m_isDarkMode = dark;
    emit isDarkModeChanged(m_isDarkMode);
}

void QuickToggles::setMuted(bool muted)
{
    if (m_isMuted == muted)
        return;
    m_isMuted = muted;
    emit isMutedChanged(m_isMuted);
}

void QuickToggles::setWiFiOn(bool on)
{
    if (m_isWiFiOn == on)
        return;
    m_isWiFiOn = on;
    emit isWiFiOnChanged(m_isWiFiOn);
}

} // namespace orvik
