#pragma once

#include <QString>

namespace orvik::platform {

// Moves files dropped on a folder into it. It never replaces anything that is already there:
// a taken name gets the next free number ("report 2.pdf"), renames refuse to overwrite, and
// copies create every file exclusively.
class FileMover {
public:
    // Moves `sourcePath` into the folder `folderPath` under the first free name; where the move
    // is impossible (another file system keeps the source in place, a read-only source folder)
    // it copies instead. Returns the path the file has in the folder, or an empty string when
    // nothing was moved or copied. A folder is never put into itself or into a folder inside it.
    static QString moveIntoFolder(const QString& sourcePath, const QString& folderPath);

    // The name given to `fileName` when its own name is taken: its base name, a space and `n`,
    // then its extension ("report.pdf" -> "report 2.pdf", "Notes" -> "Notes 2",
    // "archive.tar.gz" -> "archive.tar 2.gz", ".profile" -> ".profile 2").
    static QString numberedName(const QString& fileName, int n);

    // Whether `folderPath` is the folder `sourcePath` itself or lies somewhere inside it, with
    // symbolic links resolved on both sides.
    static bool isSameOrInside(const QString& folderPath, const QString& sourcePath);
};

} // namespace orvik::platform
