#include "platform/FileKinds.h"

#include "platform/Background.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>

#include <sys/stat.h>

namespace orvik::platform {

FileKinds::FileKinds(QObject* parent)
    : QObject(parent)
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

FileKind FileKinds::probe(const QString& path)
{
    FileKind kind;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(QFileInfo(path).fileName());
        if (!byName.isEmpty())
            kind.mimeType = byName.constFirst().name();
        return kind;
    }
    kind.exists = true;
    if (S_ISDIR(status.st_mode))
        return folder();
    // Qt reads a regular file's first bytes when its name does not tell; pipes, sockets and
    // devices it names by their kind without opening them.
    kind.mimeType = QMimeDatabase().mimeTypeForFile(path).name();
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
    // A batch on a worker of its own: a path on a stalled mount holds up its batch only.
    runInBackground(
        this,
        [paths] {
            QHash<QString, FileKind> kinds;
            for (const QString& path : paths)
                kinds.insert(path, probe(path));
            return kinds;
        },
        [this](const QHash<QString, FileKind>& kinds) {
            for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
                m_asking.remove(it.key());
            learn(kinds);
        });
}

} // namespace orvik::platform
