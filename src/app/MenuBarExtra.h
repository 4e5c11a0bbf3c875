#pragma once

#include "app/MenuBarContent.h"
#include "app/MenuBarIcon.h"

#include <QObject>

#include <functional>
#include <optional>

class QSystemTrayIcon;

namespace orvik {

class DockStore;

namespace platform {
class Appearance;
class TrayColors;
} // namespace platform

// The program's item in the desktop's tray (a StatusNotifierItem with its menu over D-Bus where
// a tray host runs one, else an XEmbed tray icon). A left click opens the same menu as a right
// click. Without any tray the program runs on; its settings window is then reached by starting
// "orvik --settings".
//
// The icon is drawn in the colour the tray names for its icons, else for the desktop's colour
// scheme, else light on a dark edge (see menuBarInk()), and drawn again as either changes.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    MenuBarExtra(DockStore& store, std::function<void()> openSettings, std::function<void()> quit,
                 platform::TrayColors& trayColors, platform::Appearance& appearance,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    MenuBarContent& content() { return m_content; }
    QSystemTrayIcon& trayIcon() const { return *m_tray; }
    // The ink the icon is drawn in now.
    const MenuBarInk& ink() const { return m_ink; }

private:
    void readScheme();
    void updateIcon();

    MenuBarContent m_content;
    platform::TrayColors& m_trayColors;
    platform::Appearance& m_appearance;
    QSystemTrayIcon* m_tray = nullptr;
    // What the desktop's colour scheme asks for, once read: dark, light, or no preference.
    std::optional<bool> m_darkScheme;
    // A read of the scheme is under way; a change heard meanwhile reads it again after it.
    bool m_schemeReading = false;
    bool m_schemeStale = false;
    MenuBarInk m_ink;
};

} // namespace orvik
