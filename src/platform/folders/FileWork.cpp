/*
 * Holds the process-wide FileWork. setMaker() stores a factory, and the first call to shared()
 * builds the instance from it, or else a NoFileWork that drops every request. Because shared()
 * keeps its answer in a static, a maker registered after that first call is never used, so the
 * backend must call setMaker() before anyone calls shared(). The instance is never deleted.
 */
#include "platform/folders/FileWork.h"

namespace orvik::platform {
namespace {

// A function-local static, so it exists by the time setMaker() first runs, even when that happens
// during another file's static initialization.
FileWork::Maker& maker()
{
    static FileWork::Maker made;
    return made;
}

// What shared() hands out before a backend is known: every request goes unanswered, and nothing
// is ever looked at.
class NoFileWork final : public FileWork {
public:
    // Each `done` is dropped without running, so callers hear nothing back; FileWork::gather still
    // finishes after its wait, with an empty answer.
    void probe(const QStringList&, QObject*, std::function<void(QHash<QString, FileKind>)>) override {}
    void findPresence(const QStringList&, QObject*, std::function<void(QHash<QString, Presence>)>) override {}
    void readLaunchers(const QStringList&, const QStringList&, QObject*,
                       std::function<void(QHash<QString, LauncherFile>)>) override
    {}
    void readFiles(const QStringList&, qint64, QObject*,
                   std::function<void(QHash<QString, std::optional<QByteArray>>)>) override
    {}
    void writeFile(const QString&, const QByteArray&, QObject*,
                   std::function<void(std::optional<QString>)>) override
    {}
    void list(const QString&, const QList<ListOrder>&, int, bool, const FolderWatch::Registrar&, QObject*,
              std::function<void(Listed)>) override
    {}
    void moveIntoFolder(const QStringList&, const QString&, QObject*,
                        std::function<void(QStringList)>) override
    {}
    void lookAtTrash(const TrashPlaces&, const FolderWatch::Registrar&, QObject*,
                     std::function<void(TrashLook)>) override
    {}
    void moveToTrash(const QString&, QObject*, std::function<void(QString)>) override {}
    void emptyTrash(const TrashPlaces&, qint64, QObject*, std::function<void(bool)>) override {}
};

} // namespace

FileWork::FileWork(QObject* parent)
    : QObject(parent)
{}

FileWork& FileWork::shared()
{
    // Kept until the process ends: work may still be answered while the application goes.
    static FileWork* const work = maker() ? maker()() : new NoFileWork;
    return *work;
}

void FileWork::setMaker(Maker made)
{
    maker() = std::move(made);
}

} // namespace orvik::platform
