#pragma once

#include "platform/Clock.h"
#include "system/NeededPoll.h"
#include "system/ScriptQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace orvik {

class ScriptRunner;
namespace platform {
class Appearance;
class DisplayPower;
class WiFi;
} // namespace platform

// The states behind the quick-toggles widget (Dark Mode, sound muted, Wi-Fi powered) and its
// four actions. Dark Mode is always followed (the desktop reports its changes); mute and Wi-Fi
// are read every 5 s, but only while the dock has a quick-toggles widget: without one no timer is
// kept, and refresh() is to be called when the dock's items change.
//
// Nothing here waits for the programs and peers it asks: the scripts run on queues of their own
// (one for the sound server, one for the desktop's appearance, so a stalled sound server holds up
// neither Dark Mode nor the GUI thread), and each state changes when its answer comes. A read
// asked for while the same read is under way is made once more after it, not stacked.
class QuickToggles final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isWiFiOn READ isWiFiOn NOTIFY isWiFiOnChanged)

public:
    static constexpr int refreshIntervalMs = 5000;
    static constexpr int refreshSoonDelayMs = 400;

    // `hasQuickToggles` answers whether the dock holds a quick-toggles widget now. The first
    // refresh runs on the next turn of the event loop.
    QuickToggles(platform::Clock& clock, ScriptRunner& scripts, platform::Appearance& appearance,
                 platform::WiFi& wifi, platform::DisplayPower& displays,
                 std::function<bool()> hasQuickToggles, QObject* parent = nullptr);
    ~QuickToggles() override;

    static QuickToggles& shared();

    bool isDarkMode() const { return m_isDarkMode; }
    bool isMuted() const { return m_isMuted; }
    bool isWiFiOn() const { return m_isWiFiOn; }

    void refresh();
    // One refresh 0.4 s from now; calls are not merged.
    void refreshSoon();
    // Whether a read or an action has been asked and not yet answered.
    bool isBusy() const;

    // The four buttons.
    void toggleDarkMode();
    void toggleMute();
    // Does nothing (and refreshes nothing) when the machine has no Wi-Fi.
    void toggleWiFi();
    void sleepDisplay();

signals:
    void isDarkModeChanged(bool isDarkMode);
    void isMutedChanged(bool isMuted);
    void isWiFiOnChanged(bool isWiFiOn);

private:
    // A read that is asked again while it is under way is made once more when it is answered.
    struct Read {
        bool underWay = false;
        bool again = false;
    };

    void readDarkMode();
    void readMute();
    void setDarkMode(bool dark);
    void setMuted(bool muted);
    void setWiFiOn(bool on);

    platform::Clock& m_clock;
    platform::Appearance& m_appearance;
    platform::WiFi& m_wifi;
    platform::DisplayPower& m_displays;
    std::function<bool()> m_hasQuickToggles;
    bool m_isDarkMode = false;
    bool m_isMuted = false;
    bool m_isWiFiOn = true;
    NeededPoll m_poll;
    std::vector<std::unique_ptr<platform::ClockTimer>> m_soonTimers;
    Read m_darkRead;
    Read m_muteRead;
    // Last, so that they are destroyed (and waited for) first.
    ScriptQueue m_soundScripts;
    ScriptQueue m_appearanceScripts;
};

} // namespace orvik
