#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

class FileWork;

// What a path the dock shows is: a folder or a file, and of which content type.
struct FileKind {
    // Something is there: a file, a folder, or a link, also one that leads nowhere.
    bool exists = false;
    bool isDirectory = false;
    // The content type ("text/plain", "inode/directory", "inode/symlink" for a link that leads
    // nowhere or round in a loop); by the name alone when missing.
    QString mimeType;

    bool operator==(const FileKind&) const = default;
};

// What the dock knows about the files and folders it shows, as workers found it: the workers
// that list the folders of stacks tell it about every entry they list, and it has FileWork look
// up whatever else is asked for. The GUI thread reads it and never looks at the file system
// itself, so a mount that stops answering holds up only the work waiting on it.
//
// It keeps the kinds of the latest `capacity` paths, and drops at once those it is told the dock
// shows no more.
class FileKinds final : public QObject {
    Q_OBJECT

public:
    static constexpr int capacity = 4096;

    // Looks paths up through `work`, by default the process-wide FileWork.
    explicit FileKinds(QObject* parent = nullptr);
    explicit FileKinds(FileWork& work, QObject* parent = nullptr);
    ~FileKinds() override;

    static FileKinds& shared();

    // Looks at `path` on the file system; may wait as long as the file system does, so for
    // workers only. Named pipes and devices are never opened.
    static FileKind probe(const QString& path);
    // The same for the entry `nativeName` (as the file system spells it) of the folder open as
    // `folderFd`, known as `path`: a name that is no UTF-8 is found all the same.
    static FileKind probeAt(int folderFd, const QByteArray& nativeName, const QString& path);
    // A folder at `path` was just read (listing it worked): what a worker that listed it knows
    // without another look.
    static FileKind folder();
    // What can be told of `path` without looking at it: a missing file of the type its name says.
    static FileKind byName(const QString& path);

    // What is known of `path` (absolute and clean), if anything.
    std::optional<FileKind> kind(const QString& path) const;
    // Takes what a worker found; announces the paths whose kind is new or changed.
    void learn(const QHash<QString, FileKind>& kinds);
    // Drops what is known of `paths`, files the dock shows no more (gone from a stack's folder),
    // and announces them by forgotten(), so that what is kept for them elsewhere goes as well.
    void forget(const QStringList& paths);
    // Has a worker look at `path` unless its kind is known or already being looked up; the
    // answer is announced by learnt().
    void ask(const QString& path);
    // Whether some paths are still being looked up.
    bool isAsking() const { return !m_asking.isEmpty() || !m_wanted.isEmpty(); }
    // How many paths' kinds are known.
    int count() const { return int(m_kinds.count()); }

signals:
    void learnt(const QStringList& paths);
    void forgotten(const QStringList& paths);

private:
    void lookUp();

    FileWork& m_work;
    QCache<QString, FileKind> m_kinds;
    QSet<QString> m_wanted;
    QSet<QString> m_asking;
    bool m_scheduled = false;
};

} // namespace orvik::platform
