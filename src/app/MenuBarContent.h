#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace orvik {

class DockStore;

// The tray's menu: the settings window, the profile and position choices, auto-hide, giving
// the system Dock back, and quitting. It holds nothing of its own: every choice changes the
// store at once, and the entries follow the store's profiles, active profile and settings.
class MenuBarContent : public QObject {
    Q_OBJECT

public:
    // `openSettings` and `quit` are what the first and the last entry do.
    MenuBarContent(DockStore& store, std::function<void()> openSettings, std::function<void()> quit,
                   QObject* parent = nullptr);
    ~MenuBarContent() override;

    QMenu& menu() const { return *m_menu; }

    QAction* settingsAction() const { return m_settings; }
    // The profile submenu's entry; hidden while the store has fewer than two profiles.
    QAction* profileMenuAction() const;
    QList<QAction*> profileActions() const { return m_profileActions; }
    QList<QAction*> positionActions() const { return m_positionActions; }
    QAction* autoHideAction() const { return m_autoHide; }
    QAction* restoreSystemDockAction() const { return m_restoreSystemDock; }
    QAction* quitAction() const { return m_quit; }

private:
    void refresh();
    void rebuildProfileActions();

    DockStore& m_store;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_settings = nullptr;
    QMenu* m_profileMenu = nullptr;
    QList<QAction*> m_profileActions;
    QList<QPair<QUuid, QString>> m_listedProfiles;
    QMenu* m_positionMenu = nullptr;
    QList<QAction*> m_positionActions;
    QAction* m_autoHide = nullptr;
    QAction* m_restoreSystemDock = nullptr;
    QAction* m_quit = nullptr;
};

} // namespace orvik
