#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace orvik::platform {

// The kernel's word that the entries of some folders changed (inotify), so that whoever shows
// a folder reads it again only when there is something new to read instead of at an interval.
//
// Naming a folder to the kernel looks the path up, which on a stalled mount never returns; so
// folders are added through a Registrar, which a worker may hold and use, while the watch
// itself (and its signals) live on the GUI thread. The mount table is followed as well: a
// mount coming or going on a watched folder, above it or among its entries changes what the
// folder holds, and is reported as a change of that folder; mounts anywhere else (another
// program's file system, an AppImage started) are none of its business. The table is read as
// MountWatch reads it, at its pace.
class FolderWatch final : public QObject {
    Q_OBJECT

public:
    // How a folder came to be watched.
    enum class Coverage {
        // Every change of its entries is reported.
        full,
        // It does not exist; the nearest existing folder above it is watched instead, so that its
        // creation (or that of a folder on the way to it) is reported.
        ancestor,
        // Only some changes, or none, are reported: a network or user-space file system, whose
        // changes made elsewhere never reach this kernel, or a folder that could not be watched.
        partial,
    };
    struct Added {
        Coverage coverage = Coverage::partial;
        // The folder that is watched, as given or the ancestor; empty when none could be.
        QString watched;
    };
    // What some watches come to together: the folders to keep (for keepOnly) and whether any
    // of them may miss a change, so that its owner looks again at an interval as well.
    struct Watches {
        QStringList folders;
        bool partial = false;
        // A default Added stands for a watch of no use: nothing kept, and partial.
        void add(const Added& added);
    };

    struct Shared;
    // Adds folders to its watch from any thread, as long as it is kept, even after the watch
    // has gone (it then adds nothing).
    class Registrar {
    public:
        // Watches `folder` (or its nearest existing ancestor) for entries made, removed, renamed,
        // written or changed in their attributes, and for the folder itself going. May block
        // for as long as the file system does.
        Added add(const QString& folder) const;
        // Watches `folder` only for entries named one of `names` being made or moved there.
        Added addForNames(const QString& folder, const QStringList& names) const;

    private:
        friend class FolderWatch;
        std::shared_ptr<Shared> m_shared;
    };

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    Registrar registrar() const;
    // Stops watching every folder but `folders` (as Added::watched gave them). Never touches
    // the file system, so it may run on the GUI thread.
    void keepOnly(const QStringList& folders);
    // The folders watched now.
    QStringList watched() const;

signals:
    // Something in `folder` (as Added::watched gave it) changed, or a mount came or went on it,
    // above it or among its entries; empty when the kernel lost track of events and every folder
    // may have.
    void changed(const QString& folder);
    // A file system was mounted or unmounted anywhere.
    void mountsChanged();

private:
    void readEvents();
    void mountsCameOrWent(const QSet<QByteArray>& points);

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier* m_events = nullptr;
};

} // namespace orvik::platform
