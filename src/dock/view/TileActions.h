#pragma once

#include "model/StackSort.h"
#include "model/WidgetKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace orvik {

struct RefusedLauncher;

// Everything a tap or a drop on a tile asks of the rest of the program, as plain calls, so the
// tile controller can be driven by tests without starting apps or touching the Trash. shared()
// wires each call to the process-wide service; an unset call does nothing.
struct TileActions {
    // Cancels a window preview that is about to show and hides the one shown.
    std::function<void()> hideWindowPreviews;
    // AppLauncher: start (or activate) an app; open files with an app; a widget tile's tap.
    std::function<void(const QString& appPath)> launch;
    std::function<void(const QList<QUrl>& urls, const QString& appPath)> openFiles;
    std::function<void(WidgetKind kind)> performWidgetAction;
    // FolderCache: list a folder again; move dropped files into it.
    std::function<void(const QString& path, StackSort sort)> reloadFolder;
    std::function<void(const QList<QUrl>& urls, const QString& folderPath)> moveFilesIntoFolder;
    // TrashMonitor and the Trash window.
    std::function<void(const QList<QUrl>& urls)> moveToTrash;
    std::function<void()> openTrash;
    // ShelfStore.
    std::function<void(const QList<QUrl>& urls)> addToShelf;
    // The folders whose launchers count as installed (see DroppedFiles::addToDock), and who
    // tells of the dropped launchers that are left out (LauncherRefusals).
    std::function<QStringList()> applicationFolders;
    std::function<void(const QList<RefusedLauncher>& refused)> refuseLaunchers;

    static TileActions shared();
};

} // namespace orvik
