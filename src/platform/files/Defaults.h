#pragma once

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>

namespace orvik::platform {

class Clock;
class ClockTimer;
struct StoredFile;

// Typed key-value preferences in named domains, one CBOR file per domain
// ("<directory>/<domain>.cbor"). Values are bool, integer, double, string, data (QByteArray),
// array (QVariantList) and dictionary (QVariantMap), and keep their type across a save.
//
// Writes are coalesced for at most 250 ms and go to disk atomically; pending writes are
// flushed on quit (QCoreApplication::aboutToQuit), on destruction and by flush(). A write that
// fails (a full disk, a read-only folder) is tried again on its own, 2 s later at first and then
// at doubling waits of up to a minute, until it succeeds: changes kept for later reach the disk
// once it can take them, without waiting for another change.
//
// Nothing the user had is ever lost. A domain file whose bytes are no CBOR map gives an empty
// domain; its bytes are first copied beside it as "<domain>.cbor.corrupt" (with the file's own
// permissions), and only then may the file be saved over. A file that cannot be read at all
// (no permission, a folder that cannot be searched, a FIFO, device, socket or folder in its
// place, a file beyond 64 MiB), or whose bytes cannot be copied aside, also gives an empty
// domain, which is then kept in memory only: nothing is saved to that file in this run. Both are
// said once on standard error (category "orvik.store").
class Defaults : public QObject {
    Q_OBJECT
public:
    static inline const QString appDomain = QStringLiteral("orvik");

    explicit Defaults(QString directory, QObject* parent = nullptr);
    // With the clock that times the tries again after a failed write.
    Defaults(QString directory, Clock& clock, QObject* parent = nullptr);
    ~Defaults() override;

    // The process-wide defaults in $XDG_CONFIG_HOME/orvik.
    static Defaults& shared();
    static QString standardDirectory();

    QString directory() const { return m_directory; }
    QString filePath(const QString& domain) const;

    bool contains(const QString& key, const QString& domain = appDomain) const;
    // The stored value, or an invalid QVariant when the key is missing.
    QVariant object(const QString& key, const QString& domain = appDomain) const;

    // Typed getters give the type's zero (false, 0, empty) when the key is missing or holds
    // another type; bool and the numbers also read each other, as the stored forms vary.
    bool boolValue(const QString& key, const QString& domain = appDomain) const;
    qint64 integer(const QString& key, const QString& domain = appDomain) const;
    double doubleValue(const QString& key, const QString& domain = appDomain) const;
    QString string(const QString& key, const QString& domain = appDomain) const;
    QByteArray data(const QString& key, const QString& domain = appDomain) const;
    QVariantList array(const QString& key, const QString& domain = appDomain) const;
    QVariantMap dictionary(const QString& key, const QString& domain = appDomain) const;

    // Stores `value`; an invalid or null QVariant removes the key.
    void set(const QString& key, const QVariant& value, const QString& domain = appDomain);
    // Moves what `from` holds to `to`, in place of what `to` held, and leaves `from` without a
    // value; nothing when `from` holds none. The value is not taken out of the file's form and
    // back, so one of tens of megabytes goes through the map once.
    void rename(const QString& from, const QString& to, const QString& domain = appDomain);
    void remove(const QString& key, const QString& domain = appDomain);

    // Every key of a domain.
    QVariantMap domain(const QString& name) const;
    bool domainExists(const QString& name) const;

    // Whether changes of the domain reach its file (false while its file could not be read).
    bool canSave(const QString& domain) const;
    // The bytes the domain's file would hold with `changes` made (an invalid value removes its
    // key); none when the domain is not saved.
    std::optional<QByteArray> fileContents(const QString& domain, const QVariantMap& changes = {}) const;

    // Writes every pending domain now.
    void flush();
    // Writes every pending domain for the last time, as the program ends: a domain that still
    // cannot be written is said once on standard error, since its changes go with the process.
    // True when nothing is left unsaved.
    bool flushBeforeExit();
    // Whether changes wait to be written (of `domain`, or of any domain).
    bool hasUnsavedChanges(const QString& domain = {}) const
    {
        return domain.isEmpty() ? !m_dirty.isEmpty() : m_dirty.contains(domain);
    }

    // The first wait before a failed write is tried again, and the longest.
    static constexpr int firstRetryMs = 2000;
    static constexpr int longestRetryMs = 60000;
    // How many domain files were written so far (to check that writes are coalesced).
    int fileWrites() const { return m_fileWrites; }

signals:
    void changed(const QString& domain, const QString& key);

private:
    static bool isValidDomainName(const QString& name);
    QCborMap& load(const QString& domain) const;
    void keepUndecodable(const QString& domain, const StoredFile& file) const;
    void markDirty(const QString& domain);
    bool write(const QString& domain);
    void scheduleRetry();

    QString m_directory;
    Clock& m_clock;
    mutable QHash<QString, QCborMap> m_domains;
    QSet<QString> m_dirty;
    // Domains whose last write failed, with the reason: the failure is reported when it starts,
    // not at each retry.
    QHash<QString, QString> m_unsaved;
    // Domains said to be lost at exit.
    QSet<QString> m_lostAtExit;
    // Domains whose file could not be read: never written in this run.
    mutable QSet<QString> m_unsavable;
    QTimer m_flushTimer;
    std::unique_ptr<ClockTimer> m_retry;
    int m_retryMs = 0;
    int m_fileWrites = 0;
};

} // namespace orvik::platform
