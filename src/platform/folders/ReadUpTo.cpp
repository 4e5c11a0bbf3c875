#include "platform/folders/ReadUpTo.h"

#include <cerrno>
#include <unistd.h>

namespace orvik::platform {

QByteArray readUpTo(int fd, qint64 max)
{
    QByteArray bytes(qsizetype(max), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace orvik::platform
