#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace orvik {

// What the folder stack and the file shelf do with their files, as plain calls, so their views
// can be tested without opening programs or touching the Trash. shared() wires each call to the
// desktop; an unset call does nothing.
struct FileActions {
    // Opens a file or folder with the handler the user chose for its kind.
    std::function<void(const QUrl& url)> open;
    // Shows files selected in the file manager.
    std::function<void(const QList<QUrl>& urls)> showInFileManager;
    // TrashMonitor: moves files to the Trash (beeping when none could be moved), then calls `moved`
    // once every file has gone or stayed.
    std::function<void(const QList<QUrl>& urls, std::function<void()> moved)> moveToTrash;

    static FileActions shared();
};

} // namespace orvik
