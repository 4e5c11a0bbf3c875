#pragma once

#include <QByteArray>
#include <QString>

namespace orvik::platform {

// A file the program keeps its own data in, read without ever blocking and never more than a
// sane size: only a regular file is opened (a FIFO, a device, a socket or a folder in its place is
// not, nor a link to one), opened without waiting, and read whole up to `largest` bytes.
struct StoredFile {
    enum class State {
        // Nothing at the path (nor at the end of a link there).
        missing,
        // Read whole: `bytes`.
        read,
        // Something is there that cannot be read, or cannot be told apart from nothing (its folder
        // cannot be searched): `problem` says why.
        unreadable,
    };

    // The largest settings file read: far beyond any real one, far below what would hurt.
    static constexpr qint64 largestSettingsFile = 64 * 1024 * 1024;

    State state = State::missing;
    QByteArray bytes;
    // Why it cannot be read, for a message ("Permission denied", "a FIFO, not a regular file").
    QString problem;
    // The permission bits of the file read.
    unsigned permissions = 0;

    static StoredFile read(const QString& path, qint64 largest = largestSettingsFile);
};

} // namespace orvik::platform
