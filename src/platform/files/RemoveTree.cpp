#include "platform/files/RemoveTree.h"

#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {

// Works on open folders (openat/unlinkat) rather than paths, so a folder swapped for a link
// while the tree is removed cannot lead the removal elsewhere. GIO has no recursive delete, and
// QDir::removeRecursively follows the path names again at every level.
bool removeFolderContents(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    QList<QByteArray> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                ok = false;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    for (const QByteArray& name : names)
        ok = removeTreeAt(::dirfd(dir), name) && ok;
    ::closedir(dir);
    return ok;
}

bool removeTreeAt(int parentFd, const QByteArray& name)
{
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT;
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::getuid() &&
        ::fchmodat(parentFd, name.constData(), (st.st_mode & 07777) | S_IRWXU, 0) != 0)
        return false;
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = removeFolderContents(fd);
    return (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

bool removeTree(const QByteArray& path)
{
    return removeTreeAt(AT_FDCWD, path);
}

} // namespace orvik::platform
