#include "platform/files/StoredFile.h"

#include "platform/files/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

QString tooLarge(qint64 largest)
{
    return QStringLiteral("larger than %1 MiB").arg(largest / (1024 * 1024));
}

StoredFile unreadable(QString problem)
{
    StoredFile file;
    file.state = StoredFile::State::unreadable;
    file.problem = std::move(problem);
    return file;
}

} // namespace

StoredFile StoredFile::read(const QString& path, qint64 largest)
{
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device may
    // do whatever the device does on open.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        return unreadable(errorText(errno));
    }
    if (!S_ISREG(info.st_mode))
        return unreadable(notARegularFile(info.st_mode));

    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return unreadable(errorText(errno));
    }
    StoredFile file;
    // What was opened, which may have been put in place since it was looked at.
    if (::fstat(fd, &info) != 0)
        file = unreadable(errorText(errno));
    else if (!S_ISREG(info.st_mode))
        file = unreadable(notARegularFile(info.st_mode));
    else if (info.st_size > largest)
        file = unreadable(tooLarge(largest));
    if (file.state == State::unreadable) {
        ::close(fd);
        return file;
    }

    // Read to the end, which may come later than the size said when the file grows meanwhile.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0) {
            file = unreadable(errorText(errno));
            break;
        }
        if (length == 0)
            break;
        if (bytes.size() + length > largest) {
            file = unreadable(tooLarge(largest));
            break;
        }
        bytes.append(buffer, length);
    }
    ::close(fd);
    if (file.state == State::unreadable)
        return file;
    file.state = State::read;
    file.bytes = std::move(bytes);
    file.permissions = static_cast<unsigned>(info.st_mode & 07777);
    return file;
}

} // namespace orvik::platform
