#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvik::platform {

// Writes `bytes` to `path` whole or not at all: into a new file beside it, synced, then renamed
// over it (a link is followed, and the file it names is the one replaced). Returns why it could
// not, in the system's words ("No space left on device"), and then leaves any earlier file as it
// was. Only a regular file is ever replaced: a FIFO, device, socket or folder in its place (or at
// the end of a link) fails the write ("a character device, not a regular file").
//
// The file gets `permissions` when given, else those of the file it replaces, else what the
// umask leaves of 0666; never write access for the group or others, whatever the umask.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<unsigned> permissions = std::nullopt);

// The same with the path in the system's encoding and no Qt in the way, for a thread that must
// not wait for anything another thread may hold. Returns 0, or the errno of the step that failed
// (EEXIST when something other than a regular file is in the way).
int writeFileAtomically(const char* path, const char* data, std::size_t size);

// Makes the folder and any missing parent, none of them writable by the group or others whatever
// the umask. Returns why it could not.
std::optional<QString> makeFolders(const QString& path);

// The system's text for an errno ("Permission denied").
QString errorText(int error);

// What stands where a regular file should, as a user reads it ("a FIFO, not a regular file"),
// from its st_mode.
QString notARegularFile(unsigned mode);

} // namespace orvik::platform
