#pragma once

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>

namespace orvik::platform {

// Typed key-value preferences in named domains, one CBOR file per domain
// ("<directory>/<domain>.cbor"). Values are bool, integer, double, string, data (QByteArray),
// array (QVariantList) and dictionary (QVariantMap), and keep their type across a save.
//
// Writes are coalesced for at most 250 ms and go to disk atomically; pending writes are
// flushed on quit (QCoreApplication::aboutToQuit), on destruction and by flush().
// A domain file that cannot be read gives an empty domain; its bytes are first copied
// beside it as "<domain>.cbor.corrupt" so nothing the user had is lost.
class Defaults : public QObject {
    Q_OBJECT
public:
    static inline const QString appDomain = QStringLiteral("orvik");

    explicit Defaults(QString directory, QObject* parent = nullptr);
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
    void remove(const QString& key, const QString& domain = appDomain);

    // Every key of a domain.
    QVariantMap domain(const QString& name) const;
    bool domainExists(const QString& name) const;

    // Writes every pending domain now.
    void flush();
    // How many domain files were written so far (to check that writes are coalesced).
    int fileWrites() const { return m_fileWrites; }

signals:
    void changed(const QString& domain, const QString& key);

private:
    static bool isValidDomainName(const QString& name);
    QCborMap& load(const QString& domain) const;
    void markDirty(const QString& domain);
    bool write(const QString& domain);

    QString m_directory;
    mutable QHash<QString, QCborMap> m_domains;
    QSet<QString> m_dirty;
    // Domains whose last write failed: the failure is reported when it starts, not at each retry.
    QSet<QString> m_unsaved;
    QTimer m_flushTimer;
    int m_fileWrites = 0;
};

} // namespace orvik::platform
