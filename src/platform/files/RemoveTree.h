#pragma once

#include <QByteArray>

namespace orvik::platform {

// Removes the file, link or whole folder tree `name` found in the folder open as `parentFd`
// (AT_FDCWD: relative to the working folder, or an absolute path), never following a symbolic
// link out of the tree. Folders of this user that deny the user access (read-only caches,
// checkouts) are opened up first: the user is the one who wants them gone. True when nothing is
// left, also when nothing was there.
bool removeTreeAt(int parentFd, const QByteArray& name);

// The same for a path.
bool removeTree(const QByteArray& path);

// Removes everything in the folder open as `dirFd`, which it closes, keeping the folder.
bool removeFolderContents(int dirFd);

} // namespace orvik::platform
