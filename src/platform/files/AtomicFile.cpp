#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

constexpr mode_t othersMayWrite = S_IWGRP | S_IWOTH;

// The umask, read without changing it (umask() can only be read by setting it, which races with
// other threads creating files).
mode_t currentUmask()
{
    constexpr mode_t usual = 022;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return usual;
    char buffer[4096];
    const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (length <= 0)
        return usual;
    buffer[length] = '\0';
    const char* line = std::strstr(buffer, "\nUmask:");
    if (!line)
        return usual;
    return static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8)) & 0777;
}

// `path` with every link along it followed, as the system would follow them; false (errno set)
// for a loop.
bool followLinks(std::string& path)
{
    constexpr int mostLinks = 40;
    for (int depth = 0; depth < mostLinks; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
            return true;
        std::string next(target, static_cast<std::size_t>(length));
        if (next.front() != '/') {
            const std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    errno = ELOOP;
    return false;
}

// Syncs the folder that holds `path`, so that the rename survives a power cut; best effort.
void syncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the file; 0, or the errno of the step that failed. `found` gets the type of what was
// in the way when that was no regular file (the error is then EEXIST), and `target` the file
// written, at the end of the links at `path`.
int writeAtomically(const char* path, const char* data, std::size_t size, int permissions, mode_t& found,
                    std::string& target)
{
    target = path;
    if (!followLinks(target))
        return errno;
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    // A device, FIFO or socket (or a link to one, such as /dev/zero) is never replaced by a
    // file: renaming over it would take it away from everything else that uses it.
    if (exists && !S_ISREG(existing.st_mode)) {
        found = existing.st_mode;
        return EEXIST;
    }
    mode_t mode = 0;
    if (permissions >= 0)
        mode = static_cast<mode_t>(permissions);
    else if (exists)
        mode = existing.st_mode;
    else
        mode = 0666 & ~currentUmask();
    mode &= 0777 & ~othersMayWrite;

    std::string temporary = target + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    };
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    // A short write is followed by another, which then says why the disk took no more.
    std::size_t written = 0;
    while (written < size) {
        const ssize_t step = ::write(fd, data + written, size - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return fail(errno);
        if (step == 0)
            return fail(EIO);
        written += static_cast<std::size_t>(step);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    syncFolderOf(target);
    return 0;
}

} // namespace

QString errorText(int error)
{
    char buffer[256];
    // The GNU strerror_r, which gives either the buffer or a text of its own.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

QString notARegularFile(unsigned mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO, not a regular file");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device, not a regular file");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a regular file");
    return QStringLiteral("not a regular file");
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<unsigned> permissions)
{
    mode_t found = 0;
    const QByteArray native = QFile::encodeName(path);
    std::string target;
    const int error =
        writeAtomically(native.constData(), bytes.constData(), static_cast<std::size_t>(bytes.size()),
                        permissions ? static_cast<int>(*permissions & 07777) : -1, found, target);
    if (found == 0 && error == 0)
        return std::nullopt;
    QString reason = found != 0 ? notARegularFile(found) : errorText(error);
    // A link that leads nowhere (or somewhere that refuses) is named with where it leads: the
    // path alone says nothing of why.
    if (target != native.toStdString())
        reason += QStringLiteral(": it is a link to %1")
                      .arg(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(target))));
    return reason;
}

int writeFileAtomically(const char* path, const char* data, std::size_t size)
{
    mode_t found = 0;
    std::string target;
    return writeAtomically(path, data, size, -1, found, target);
}

std::optional<QString> makeFolders(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return errorText(ENOENT);
    // Each missing folder from the top down; mkdir's mode is only ever narrowed by the umask.
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native.at(end) != '/')
            continue;
        const QByteArray folder = native.left(end);
        struct stat existing {};
        if (::stat(folder.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
            continue;
        if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
            return errorText(errno);
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errorText(errno);
    if (!S_ISDIR(info.st_mode))
        return errorText(ENOTDIR);
    return std::nullopt;
}

} // namespace orvik::platform
