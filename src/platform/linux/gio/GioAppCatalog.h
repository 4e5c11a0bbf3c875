#pragma once

#include "platform/AppCatalog.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

typedef struct _GDesktopAppInfo GDesktopAppInfo;

namespace orvik::platform {

class Clock;
class FolderChanges;

// The catalog of the .desktop files, read through GIO, which applies TryExec, and with the XDG
// precedence rules and Hidden applied here. Nothing is read on the GUI thread: the applications
// folders are read on a worker, from the construction on, and the index is swapped in whole when
// it is ready, whereupon changed() is emitted; until then the catalog answers from what it knows
// (nothing at first). Only regular files are read: a named pipe, a device or a socket that calls
// itself a .desktop file is passed over.
//
// The applications folders of every XDG data folder are watched, and so are their icon themes
// and pixmaps folders: an app installed, changed or removed while the dock runs is read again
// (once for a burst of changes), and icons installed meanwhile are announced by iconsChanged().
//
// The GIO objects are kept with the index, so launching reuses them. A file outside the index is
// read when first asked for, and changed() tells when it is known: one in the applications
// folders on a worker, any other (which may lie on a mount that stops answering) through
// FileWork, and parsed from its text. No file is parsed twice.
class GioAppCatalog final : public AppCatalog {
    Q_OBJECT

public:
    explicit GioAppCatalog(QObject* parent = nullptr);
    GioAppCatalog(Clock& clock, QObject* parent = nullptr);
    ~GioAppCatalog() override;

    QList<AppEntry> applications() override;
    std::optional<AppEntry> entryForDesktopId(const QString& desktopId) override;
    std::optional<AppEntry> entryForPath(const QString& path) override;
    bool isReading(const QString& path) override;
    QString defaultAppPathForMimeType(const QString& mimeType) override;
    QStringList applicationFolders() override;
    bool isIndexed() const override { return m_index != nullptr; }
    bool waitForIndex(int timeoutMs) override;

    // The GIO object of the application at `path` (a new reference), for launching; null when
    // `path` is no application entry or has not been read yet.
    GDesktopAppInfo* appInfoForPath(const QString& path);
    // Hands `done` the GIO object of the application at `path` (a new reference, which `done`
    // owns; null when it is none) on the GUI thread, reading the file on a worker when it is not
    // known. Never calls `done` from within this call.
    void readAppInfo(const QString& path, std::function<void(GDesktopAppInfo*)> done);

    // GIO's reading of a launcher's text (a new reference; null when it is no application entry).
    // Known by its text alone, it has no file: its Exec= code %k stands for nothing, and it is
    // never started over the session bus. GIO looks for its TryExec= program: for workers only.
    static GDesktopAppInfo* appInfoFromText(const QByteArray& text);

    // Reads the folders again now; the index read so far answers until the new one is ready.
    void reload();
    // How many .desktop files this catalog has had GIO parse, for tests of the cache.
    int parsedFileCount() const { return m_parsedFileCount; }
    // The folders watched for installed apps and icons, for tests.
    QStringList watchedFolders() const;

    // One indexed entry with its GIO object.
    struct Record;
    struct Index;
    struct Build;
    struct OutsideRead;

private:
    using Records = QHash<QString, std::shared_ptr<Record>>;

    void startBuild();
    void adopt(const std::shared_ptr<Build>& build);
    void watch(const std::shared_ptr<Build>& build);
    void foldersChanged(const QSet<QString>& folders);
    const Record* knownRecord(const QString& cleanPath) const;
    void readOutside(const QString& cleanPath);
    void startOutsideReads();
    void readThroughFileWork(const QStringList& paths);
    void takeOutside(const Records& records, int parsed);

    std::unique_ptr<FolderChanges> m_changes;
    std::shared_ptr<const Index> m_index;
    std::shared_ptr<Build> m_build;
    bool m_rebuildWanted = false;
    // The watched folders that hold applications, and those that hold icons.
    QSet<QString> m_applicationWatches;
    QSet<QString> m_iconWatches;
    // Files outside the index, read on request; null when not an application.
    Records m_outside;
    QSet<QString> m_outsideWanted;
    QSet<QString> m_outsideReading;
    QHash<QString, QList<std::function<void(GDesktopAppInfo*)>>> m_waitingForInfo;
    bool m_outsideScheduled = false;
    QHash<QString, QString> m_defaults;
    struct DefaultLookup;
    QHash<QString, std::shared_ptr<DefaultLookup>> m_defaultLookups;
    int m_parsedFileCount = 0;
};

} // namespace orvik::platform
