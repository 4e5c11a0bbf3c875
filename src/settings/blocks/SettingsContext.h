#pragma once

#include "settings/blocks/SettingsWidgetServices.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvik {

class DockStore;
class DockView;
class IconCache;
class RunningAppsMonitor;
struct RefusedLauncher;

namespace platform {
class AppCatalog;
class Defaults;
class FilePanels;
class LoginItem;
class Permissions;
} // namespace platform

// What the settings window and its pages work with, handed down from the window to every
// page. The program uses system(); tests build one over a test store and fakes. Pages take
// what they need from here rather than from the process-wide singletons, so a test can
// drive them without the desktop.
struct SettingsContext {
    DockStore* store = nullptr;                 // never null
    platform::Defaults* defaults = nullptr;     // "settings.page", "settings.lastTheme", ...; never null
    IconCache* icons = nullptr;                 // never null
    platform::FilePanels* filePanels = nullptr; // never null
    RunningAppsMonitor* running = nullptr;      // may be null: then nothing counts as running
    // The installed apps "Add App" offers; null means the desktop's (AppCatalog::shared()).
    platform::AppCatalog* appCatalog = nullptr;
    // Told of the launchers chosen in "Add App"'s file panel that are not pinned, because a tap
    // would not start them either; unset, only the store's beep says so.
    std::function<void(const QList<RefusedLauncher>& refused)> refuseLaunchers;

    // Makes the live preview's dock view (preview mode, with its tiles and their controller)
    // as a child of `parent`. Unset, the preview is a plain DockView on the shared pointer
    // and animation driver.
    std::function<DockView*(QWidget* parent)> makePreviewDock;

    // The Behavior and General pages' session services; null or unset means the session's own
    // (Permissions::system(), LoginItem::system(), Qt's screens by name, AppLauncher's opener).
    platform::Permissions* permissions = nullptr;
    platform::LoginItem* loginItem = nullptr;
    std::function<QStringList()> screenNames;
    std::function<void(const QString&)> openURL;
    // The widget tiles and services of the Dock and Widgets pages.
    SettingsWidgetServices widgets;

    // The shared store, defaults, icon cache, file panels and running apps, and a preview that
    // taps, opens item options and drops like the real dock.
    static SettingsContext system();
};

} // namespace orvik
