#pragma once

#include "platform/AppCatalog.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace orvik::test {

// An in-memory catalog. Entries are made from a desktop id; their path lies in the one
// applications folder, "/apps" unless the test names a real one.
class FakeAppCatalog final : public platform::AppCatalog {
    Q_OBJECT

public:
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }
    QString pathOf(const QString& desktopId) const { return m_folder + QLatin1Char('/') + desktopId; }

    // Adds an app; `startupWMClass` and `program` (the Exec program) are optional.
    platform::AppEntry& add(const QString& desktopId, const QString& name, const QString& startupWMClass = {},
                            const QString& program = {})
    {
        platform::AppEntry entry;
        entry.path = pathOf(desktopId);
        entry.desktopId = desktopId;
        entry.name = name;
        entry.startupWMClass = startupWMClass;
        if (!program.isEmpty())
            entry.execArguments = {program};
        m_entries.append(entry);
        return m_entries.last();
    }
    void announceChange() { emit changed(); }

    QList<platform::AppEntry> applications() override
    {
        ++applicationReads;
        return m_entries;
    }
    std::optional<platform::AppEntry> entryForDesktopId(const QString& desktopId) override
    {
        for (const auto& entry : std::as_const(m_entries)) {
            if (entry.desktopId == desktopId)
                return entry;
        }
        return std::nullopt;
    }
    std::optional<platform::AppEntry> entryForPath(const QString& path) override
    {
        for (const auto& entry : std::as_const(m_entries)) {
            if (entry.path == path)
                return entry;
        }
        return std::nullopt;
    }
    bool isReading(const QString& path) override { return reading.contains(path); }
    QString defaultAppPathForMimeType(const QString& mimeType) override { return defaults.value(mimeType); }
    QStringList applicationFolders() override { return {folder()}; }

    QHash<QString, QString> defaults;
    // The files the catalog has not read yet.
    QSet<QString> reading;
    int applicationReads = 0;

private:
    QString m_folder = QStringLiteral("/apps");
    QList<platform::AppEntry> m_entries;
};

} // namespace orvik::test
