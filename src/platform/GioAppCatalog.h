#pragma once

#include "platform/AppCatalog.h"

#include <QHash>

#include <memory>

typedef struct _GDesktopAppInfo GDesktopAppInfo;

namespace orvik::platform {

// The catalog read through GIO, which applies the XDG precedence rules, TryExec and Hidden.
// The whole index is read once, on first use, and kept (with the GIO objects, so launching
// reuses them) until GIO reports that an applications folder changed; a file outside the
// applications folders is read once when first asked for. No file is parsed twice.
class GioAppCatalog final : public AppCatalog {
    Q_OBJECT

public:
    explicit GioAppCatalog(QObject* parent = nullptr);
    ~GioAppCatalog() override;

    QList<AppEntry> applications() override;
    std::optional<AppEntry> entryForDesktopId(const QString& desktopId) override;
    std::optional<AppEntry> entryForPath(const QString& path) override;
    QString defaultAppPathForMimeType(const QString& mimeType) override;
    QStringList applicationFolders() override;

    // The GIO object of the application at `path` (a new reference), for launching; null when
    // `path` is no application entry.
    GDesktopAppInfo* appInfoForPath(const QString& path);

    // Drops everything read so far; the next question reads the folders again.
    void reload();
    // How many .desktop files this catalog has had GIO parse, for tests of the cache.
    int parsedFileCount() const { return m_parsedFileCount; }

    // One indexed entry with its GIO object.
    struct Record;

private:
    void ensureIndex();
    const Record* recordForPath(const QString& path);
    static void onMonitorChanged(void* monitor, void* self);

    QList<std::shared_ptr<Record>> m_sorted;
    QHash<QString, std::shared_ptr<Record>> m_byId;
    QHash<QString, std::shared_ptr<Record>> m_byPath;
    // Files outside the index, read on request; null when not an application.
    QHash<QString, std::shared_ptr<Record>> m_outside;
    bool m_indexed = false;
    int m_parsedFileCount = 0;
    void* m_monitor = nullptr;
    unsigned long m_monitorHandler = 0;
};

} // namespace orvik::platform
