/*
 * As root, switches this thread's file-system identity to nobody and makes `home` passable for
 * others; the destructor switches back to root and restores the mode. As any other user, nothing
 * happens and nothing is restored.
 */
#include "UnprivilegedFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::test {
namespace {

constexpr uid_t nobody = 65534;

} // namespace

UnprivilegedFiles::UnprivilegedFiles(const QString& home)
    : m_home(home)
{
    if (::geteuid() != 0)
        return;
    const QByteArray native = QFile::encodeName(m_home);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0) {
        // Only the permission bits are kept, and the chmod happens before the switch, while root
        // may still change a file it owns.
        m_homeMode = info.st_mode & 07777;
        ::chmod(native.constData(), m_homeMode | 0011);
    }
    ::setfsgid(nobody);
    ::setfsuid(nobody);
    m_switched = true;
}

UnprivilegedFiles::~UnprivilegedFiles()
{
    if (!m_switched)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
    if (m_homeMode)
        ::chmod(QFile::encodeName(m_home).constData(), m_homeMode);
}

bool UnprivilegedFiles::cannotRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // A missing file (ENOENT) or any other error counts as readable, so only a real permission
    // refusal proves the premise.
    return errno == EACCES;
}

} // namespace orvik::test
