#pragma once

#include "app/MenuBarContent.h"

#include <QObject>

#include <functional>

class QSystemTrayIcon;

namespace orvik {

class DockStore;

// The program's item in the desktop's tray (a StatusNotifierItem with its menu over D-Bus where
// a tray host runs one, else an XEmbed tray icon). A left click opens the same menu as a right
// click. Without any tray the program runs on; its settings window is then reached by starting
// "orvik --settings".
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    MenuBarExtra(DockStore& store, std::function<void()> openSettings, std::function<void()> quit,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    MenuBarContent& content() { return m_content; }
    QSystemTrayIcon& trayIcon() const { return *m_tray; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateIcon();

    MenuBarContent m_content;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace orvik
