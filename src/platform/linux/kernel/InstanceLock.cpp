#include "platform/linux/kernel/InstanceLock.h"

#include "platform/files/PrivateFolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// The holder's note: its process id on the first line, its display on the second.
struct Holder {
    std::optional<qint64> processId;
    std::optional<QString> display;
};

Holder readHolder(int fd)
{
    char buffer[256] = {};
    const ssize_t size = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (size <= 0)
        return {};
    const QList<QByteArray> lines = QByteArray(buffer, size).split('\n');
    Holder holder;
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (ok && pid > 0)
        holder.processId = pid;
    // Only a display name as X writes them (":0", "host:1.0"), shown as it stands.
    const QByteArray display = lines.value(1).trimmed();
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._/-]*:[0-9]+(\\.[0-9]+)?$"));
    if (name.match(QString::fromLatin1(display)).hasMatch())
        holder.display = QString::fromLatin1(display);
    return holder;
}

} // namespace

QString InstanceLock::lockPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/orvik.lock");
}

InstanceLock::InstanceLock(const QString& path, const QString& display)
{
    if (path.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW: the folder is private, but a link planted in it is still never followed.
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            m_state = State::held;
            const Holder holder = readHolder(m_fd);
            m_holder = holder.processId;
            m_holderDisplay = holder.display;
        }
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_state = State::acquired;
    // Only for the message a second start gives; the lock itself is what counts.
    const QByteArray note =
        QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + display.toLocal8Bit() + '\n';
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, note.constData(), note.size(), 0);
    }
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace orvik::platform
