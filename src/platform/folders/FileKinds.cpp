#include "platform/folders/FileKinds.h"

#include "platform/folders/FileWork.h"
#include "platform/folders/ReadUpTo.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// What Qt's database reads of a file to tell its type by its contents.
constexpr qsizetype headBytes = 16384;

// The first bytes of the regular file `nativeName` in the folder open as `folderFd`. Read here,
// not by Qt's database, which reads while it holds a lock of the whole process.
QByteArray headOf(int folderFd, const QByteArray& nativeName)
{
    QByteArray head;
    const int fd = ::openat(folderFd, nativeName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return head;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        head = readUpTo(fd, headBytes);
    ::close(fd);
    return head;
}

} // namespace

FileKinds::FileKinds(QObject* parent)
    : FileKinds(FileWork::shared(), parent)
{}

FileKinds::FileKinds(FileWork& work, QObject* parent)
    : QObject(parent)
    , m_work(work)
    , m_kinds(capacity)
{}

FileKinds::~FileKinds() = default;

FileKinds& FileKinds::shared()
{
    static FileKinds* const kinds = new FileKinds;
    return *kinds;
}

FileKind FileKinds::folder()
{
    return FileKind{true, true, QStringLiteral("inode/directory")};
}

FileKind FileKinds::byName(const QString& path)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QFileInfo(path).fileName());
    return FileKind{false, false, types.isEmpty() ? QString() : types.constFirst().name()};
}

FileKind FileKinds::probe(const QString& path)
{
    return probeAt(AT_FDCWD, QFile::encodeName(path), path);
}

FileKind FileKinds::probeAt(int folderFd, const QByteArray& nativeName, const QString& path)
{
    struct stat status {};
    if (::fstatat(folderFd, nativeName.constData(), &status, 0) != 0) {
        // A link that leads nowhere, or round in a loop, is there all the same: it is no folder.
        if (::fstatat(folderFd, nativeName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode))
            return FileKind{true, false, QStringLiteral("inode/symlink")};
        return byName(path);
    }
    if (S_ISDIR(status.st_mode))
        return folder();
    FileKind kind{true, false, {}};
    const QString name = QFileInfo(path).fileName();
    // Pipes, sockets and devices are named by their kind, never opened.
    if (S_ISFIFO(status.st_mode))
        kind.mimeType = QStringLiteral("inode/fifo");
    else if (S_ISSOCK(status.st_mode))
        kind.mimeType = QStringLiteral("inode/socket");
    else if (S_ISCHR(status.st_mode))
        kind.mimeType = QStringLiteral("inode/chardevice");
    else if (S_ISBLK(status.st_mode))
        kind.mimeType = QStringLiteral("inode/blockdevice");
    if (!kind.mimeType.isEmpty())
        return kind;
    // A name that tells the type settles it; otherwise the first bytes do.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(name);
    if (types.size() == 1) {
        kind.mimeType = types.constFirst().name();
        return kind;
    }
    const QByteArray head = status.st_size > 0 ? headOf(folderFd, nativeName) : QByteArray();
    kind.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(name, head).name();
    return kind;
}

std::optional<FileKind> FileKinds::kind(const QString& path) const
{
    if (const FileKind* known = m_kinds.object(path))
        return *known;
    return std::nullopt;
}

void FileKinds::learn(const QHash<QString, FileKind>& kinds)
{
    QStringList changed;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        const FileKind* known = m_kinds.object(it.key());
        if (known && *known == it.value())
            continue;
        m_kinds.insert(it.key(), new FileKind(it.value()));
        changed.append(it.key());
    }
    if (!changed.isEmpty())
        emit learnt(changed);
}

void FileKinds::forget(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    for (const QString& path : paths) {
        m_kinds.remove(path);
        m_wanted.remove(path);
    }
    emit forgotten(paths);
}

void FileKinds::ask(const QString& path)
{
    if (path.isEmpty() || m_kinds.contains(path) || m_asking.contains(path))
        return;
    m_wanted.insert(path);
    if (m_scheduled)
        return;
    // What one paint asks for is looked up in one go.
    m_scheduled = true;
    QTimer::singleShot(0, this, &FileKinds::lookUp);
}

void FileKinds::lookUp()
{
    m_scheduled = false;
    const QSet<QString> paths = std::exchange(m_wanted, {});
    if (paths.isEmpty())
        return;
    m_asking.unite(paths);
    // What one mount does not answer holds up only the paths on it.
    m_work.probe(QStringList(paths.cbegin(), paths.cend()), this,
                 [this](const QHash<QString, FileKind>& kinds) {
                     for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
                         m_asking.remove(it.key());
                     learn(kinds);
                 });
}

} // namespace orvik::platform
