#pragma once

#include "platform/folders/FileWork.h"

#include <QPointer>

#include <functional>

namespace orvik::test {

// FileWork whose answers the test gives, or never gives (a mount that does not answer): each
// request waits until answered. The presence of files, files read and files written are kept;
// anything else is never answered.
class FakeFileWork final : public platform::FileWork {
public:
    struct ReadAsked {
        QStringList paths;
        qint64 largest = 0;
        std::function<void(QHash<QString, std::optional<QByteArray>>)> done;
    };
    struct WriteAsked {
        QString path;
        QByteArray bytes;
        std::function<void(std::optional<QString>)> done;
    };
    // The reads and writes asked for, in order; a test answers one by calling its `done`.
    QList<ReadAsked> readsAsked;
    QList<WriteAsked> writesAsked;

    struct PresenceAsked {
        QStringList paths;
        QPointer<QObject> context;
        std::function<void(QHash<QString, Presence>)> done;
    };

    // Answers every waiting presence request: `presence` gives each path's answer, or none to
    // leave it waiting (answered with the others that are given).
    void answerPresence(const std::function<std::optional<Presence>(const QString&)>& presence)
    {
        QList<PresenceAsked> waiting = std::exchange(m_presenceAsked, {});
        for (PresenceAsked& asked : waiting) {
            QHash<QString, Presence> answer;
            QStringList left;
            for (const QString& path : std::as_const(asked.paths)) {
                if (const std::optional<Presence> found = presence(path))
                    answer.insert(path, *found);
                else
                    left.append(path);
            }
            if (!answer.isEmpty() && asked.context)
                asked.done(answer);
            if (!left.isEmpty())
                m_presenceAsked.append({left, asked.context, asked.done});
        }
    }
    // The paths whose presence is asked and not answered yet.
    QStringList presenceAsked() const
    {
        QStringList paths;
        for (const PresenceAsked& asked : m_presenceAsked)
            paths << asked.paths;
        return paths;
    }

    void probe(const QStringList&, QObject*, std::function<void(QHash<QString, platform::FileKind>)>) override
    {}
    void findPresence(const QStringList& paths, QObject* context,
                      std::function<void(QHash<QString, Presence>)> done) override
    {
        m_presenceAsked.append({paths, context, std::move(done)});
    }
    void readLaunchers(const QStringList&, const QStringList&, QObject*,
                       std::function<void(QHash<QString, platform::LauncherFile>)>) override
    {}
    void readFiles(const QStringList& paths, qint64 largest, QObject* context,
                   std::function<void(QHash<QString, std::optional<QByteArray>>)> done) override
    {
        readsAsked.append({paths, largest, guarded(context, std::move(done))});
    }
    void writeFile(const QString& path, const QByteArray& bytes, QObject* context,
                   std::function<void(std::optional<QString>)> done) override
    {
        writesAsked.append({path, bytes, guarded(context, std::move(done))});
    }
    void list(const QString&, const QList<ListOrder>&, int, bool, const platform::FolderWatch::Registrar&,
              QObject*, std::function<void(Listed)>) override
    {}
    void moveIntoFolder(const QStringList&, const QString&, QObject*,
                        std::function<void(QStringList)>) override
    {}
    void lookAtTrash(const TrashPlaces&, const platform::FolderWatch::Registrar&, QObject*,
                     std::function<void(TrashLook)>) override
    {}
    void moveToTrash(const QString&, QObject*, std::function<void(QString)>) override {}
    void emptyTrash(const TrashPlaces&, qint64, QObject*, std::function<void(bool)>) override {}

private:
    // `done`, which does nothing once `context` has gone, as FileWork's answers.
    template <typename Answer>
    static std::function<void(Answer)> guarded(QObject* context, std::function<void(Answer)> done)
    {
        return [context = QPointer<QObject>(context), done = std::move(done)](Answer answer) {
            if (context)
                done(std::move(answer));
        };
    }

    QList<PresenceAsked> m_presenceAsked;
};

} // namespace orvik::test
