#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// What a path the dock shows is: a folder or a file, and of which content type.
struct FileKind {
    bool exists = false;
    bool isDirectory = false;
    // The content type ("text/plain", "inode/directory"); by the name alone when missing.
    QString mimeType;

    bool operator==(const FileKind&) const = default;
};

// What the dock knows about the files and folders it shows, as workers found it: the workers
// that list the folders of stacks tell it about every entry they list, and it looks up on a
// worker of its own whatever else is asked for. The GUI thread reads it and never looks at the
// file system itself, so a mount that stops answering holds up only its own workers.
//
// It keeps the kinds of the latest `capacity` paths.
class FileKinds final : public QObject {
    Q_OBJECT

public:
    static constexpr int capacity = 4096;

    explicit FileKinds(QObject* parent = nullptr);
    ~FileKinds() override;

    static FileKinds& shared();

    // Looks at `path` on the file system; may wait as long as the file system does, so for
    // workers only. Named pipes and devices are never opened.
    static FileKind probe(const QString& path);
    // A folder at `path` was just read (listing it worked): what a worker that listed it knows
    // without another look.
    static FileKind folder();

    // What is known of `path` (absolute and clean), if anything.
    std::optional<FileKind> kind(const QString& path) const;
    // Takes what a worker found; announces the paths whose kind is new or changed.
    void learn(const QHash<QString, FileKind>& kinds);
    // Has a worker look at `path` unless its kind is known or already being looked up; the
    // answer is announced by learnt().
    void ask(const QString& path);
    // Whether some paths are still being looked up.
    bool isAsking() const { return !m_asking.isEmpty() || !m_wanted.isEmpty(); }

signals:
    void learnt(const QStringList& paths);

private:
    void lookUp();

    QCache<QString, FileKind> m_kinds;
    QSet<QString> m_wanted;
    QSet<QString> m_asking;
    bool m_scheduled = false;
};

} // namespace orvik::platform
