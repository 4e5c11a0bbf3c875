#include "platform/files/Defaults.h"

#include "platform/Clock.h"
#include "platform/LogCategories.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileName.h"
#include "platform/files/StoredFile.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvik::platform {
namespace {

constexpr int kCoalesceMs = 250;

QVariant toVariant(const QCborValue& value)
{
    // Maps and arrays convert recursively; byte strings become QByteArray.
    return value.toVariant();
}

// Builds a map of distinct keys entry by entry, in order, in time that grows with its size.
// QCborMap::insert() looks its key up first, so a map of many keys built with it took time that
// grows with the square of their number: a file of 40,000 keys held the start for 16 s. Past the
// few keys a settings file has, the entries are written as CBOR and read back; below, inserting
// copies each value once, where writing and reading back a value of tens of megabytes (a list
// kept aside as unreadable) copied it several times.
class MapBuilder {
public:
    void append(const QCborValue& key, const QCborValue& value)
    {
        if (!m_writer && m_map.size() < mostInserted) {
            m_map.insert(key, value);
            return;
        }
        if (!m_writer) {
            m_writer.emplace(&m_bytes);
            m_writer->startMap();
            for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it)
                write(it.key(), it.value());
            m_map = QCborMap();
        }
        write(key, value);
    }

    QCborMap take()
    {
        if (!m_writer)
            return std::exchange(m_map, QCborMap());
        m_writer->endMap();
        return QCborValue::fromCbor(m_bytes).toMap();
    }

private:
    static constexpr qsizetype mostInserted = 64;

    void write(const QCborValue& key, const QCborValue& value)
    {
        key.toCbor(*m_writer);
        value.toCbor(*m_writer);
    }

    QCborMap m_map;
    QByteArray m_bytes;
    std::optional<QCborStreamWriter> m_writer;
};

// `map` with the value of `key` replaced (none: the key removed), in a map of its
// own. A QCborMap keeps the bytes of every string and byte array ever stored in it until it is
// destroyed, even once the value is replaced or removed: saving the dock's items (some
// kilobytes) again and again would grow the map without end. A map built afresh holds only the
// bytes of the values it has; the keys keep their order.
QCborMap replaced(const QCborMap& map, const QString& key, const std::optional<QCborValue>& value)
{
    const QCborValue replacedKey(key);
    MapBuilder fresh;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key() != replacedKey)
            fresh.append(it.key(), it.value());
        else if (value)
            fresh.append(replacedKey, *value);
    }
    return fresh.take();
}

// `map` with each key once, at its first place and with its first value. A file written by hand or
// damaged may repeat a key: reading takes the first value, and with the others gone a save of one
// key cannot change what another key reads. `repeated` gets each key found more than once, in the
// order of their first places, with how often.
QCborMap withEachKeyOnce(const QCborMap& map, QList<std::pair<QCborValue, int>>& repeated)
{
    QHash<QCborValue, int> counts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        ++counts[it.key()];
    if (counts.size() == map.size())
        return map;
    MapBuilder once;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        int& count = counts[it.key()];
        if (count == 0)
            continue;
        once.append(it.key(), it.value());
        if (count > 1)
            repeated.append({it.key(), count});
        // Later places of the key are passed over.
        count = 0;
    }
    return once.take();
}

// "\"dock.items.v1\" twice, \"k\" 3 times": the keys a file names more than once, the first few.
QString repeatedKeysText(const QList<std::pair<QCborValue, int>>& repeated)
{
    constexpr qsizetype mostNamed = 5;
    QStringList named;
    for (qsizetype i = 0; i < std::min(repeated.size(), mostNamed); ++i) {
        const auto& [key, count] = repeated[i];
        named.append(key.toDiagnosticNotation() +
                     (count == 2 ? QStringLiteral(" twice") : QStringLiteral(" %1 times").arg(count)));
    }
    if (repeated.size() > mostNamed)
        named.append(QStringLiteral("and %1 more keys").arg(repeated.size() - mostNamed));
    return named.join(QStringLiteral(", "));
}

} // namespace

Defaults::Defaults(QString directory, QObject* parent)
    : Defaults(std::move(directory), Clock::system(), parent)
{}

Defaults::Defaults(QString directory, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_clock(clock)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kCoalesceMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &Defaults::flush);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Defaults::flush);
}

Defaults::~Defaults()
{
    flush();
}

QString Defaults::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvik");
}

Defaults& Defaults::shared()
{
    // Never destroyed before the application: it lives until exit and flushes on aboutToQuit.
    static auto* defaults = new Defaults(standardDirectory());
    return *defaults;
}

QString Defaults::filePath(const QString& domain) const
{
    return m_directory + QLatin1Char('/') + domain + QStringLiteral(".cbor");
}

bool Defaults::isValidDomainName(const QString& name)
{
    return isSingleFileName(name);
}

QCborMap& Defaults::load(const QString& domain) const
{
    auto it = m_domains.find(domain);
    if (it != m_domains.end())
        return *it;

    QCborMap map;
    const QString path = filePath(domain);
    const StoredFile file = isValidDomainName(domain) ? StoredFile::read(path) : StoredFile();
    if (file.state == StoredFile::State::unreadable) {
        // Whatever is there may be all the user has: it is never saved over in this run.
        m_unsavable.insert(domain);
        qCWarning(lcStore).noquote()
            << QStringLiteral("The settings file %1 cannot be read (%2): the defaults are used, and nothing "
                              "is saved over the file until a later start can read it.")
                   .arg(path, file.problem);
    } else if (file.state == StoredFile::State::read && !file.bytes.isEmpty()) {
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(file.bytes, &error);
        if (error.error == QCborError::NoError && value.isMap()) {
            QList<std::pair<QCborValue, int>> repeated;
            map = withEachKeyOnce(value.toMap(), repeated);
            if (!repeated.isEmpty()) {
                qCWarning(lcStore).noquote()
                    << QStringLiteral("The settings file %1 names %2: the first %3 used, and the others are "
                                      "left out of the next save.")
                           .arg(path, repeatedKeysText(repeated),
                                repeated.size() == 1 ? QStringLiteral("is") : QStringLiteral("of each is"));
            }
        } else {
            keepUndecodable(domain, file);
        }
    }
    return *m_domains.insert(domain, map);
}

void Defaults::keepUndecodable(const QString& domain, const StoredFile& file) const
{
    // Keep the bytes before anything is saved over them. A domain that is only ever read stays
    // undecodable, so the same bytes are kept once, not on every start.
    const QString path = filePath(domain);
    QString keep = path + QStringLiteral(".corrupt");
    bool alreadyKept = false;
    for (int n = 2; !alreadyKept; ++n) {
        const StoredFile kept = StoredFile::read(keep);
        if (kept.state == StoredFile::State::missing)
            break;
        alreadyKept = kept.state == StoredFile::State::read && kept.bytes == file.bytes;
        if (!alreadyKept)
            keep = path + QStringLiteral(".corrupt.%1").arg(n);
    }
    const std::optional<QString> keepError =
        alreadyKept ? std::nullopt : writeFileAtomically(keep, file.bytes, file.permissions);
    if (!keepError) {
        qCWarning(lcStore).noquote()
            << QStringLiteral("The settings file %1 cannot be read: its contents are kept in %2 "
                              "and the defaults are used.")
                   .arg(path, keep);
        return;
    }
    // With no copy, the file itself is the only one there is.
    m_unsavable.insert(domain);
    qCWarning(lcStore).noquote()
        << QStringLiteral("The settings file %1 cannot be read, and its contents cannot be kept in %2 (%3): "
                          "the defaults are used, and nothing is saved over the file until a later start "
                          "can read it.")
               .arg(path, keep, *keepError);
}

bool Defaults::contains(const QString& key, const QString& domain) const
{
    return load(domain).contains(key);
}

QVariant Defaults::object(const QString& key, const QString& domain) const
{
    const QCborMap& map = load(domain);
    if (!map.contains(key))
        return {};
    return toVariant(map.value(key));
}

bool Defaults::boolValue(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isInteger())
        return value.toInteger() != 0;
    if (value.isDouble())
        return value.toDouble() != 0.0;
    if (value.isString()) {
        const QString text = value.toString().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toLongLong() != 0;
    }
    return false;
}

qint64 Defaults::integer(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return static_cast<qint64>(d);
    }
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}

double Defaults::doubleValue(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    if (value.isDouble() || value.isInteger())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString())
        return value.toString().toDouble();
    return 0.0;
}

QString Defaults::string(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    return value.isString() ? value.toString() : QString();
}

QByteArray Defaults::data(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    return value.isByteArray() ? value.toByteArray() : QByteArray();
}

QVariantList Defaults::array(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    return value.isArray() ? value.toArray().toVariantList() : QVariantList();
}

QVariantMap Defaults::dictionary(const QString& key, const QString& domain) const
{
    const QCborValue value = load(domain).value(key);
    return value.isMap() ? value.toMap().toVariantMap() : QVariantMap();
}

void Defaults::set(const QString& key, const QVariant& value, const QString& domain)
{
    if (!value.isValid() || value.isNull()) {
        remove(key, domain);
        return;
    }
    QCborMap& map = load(domain);
    const QCborValue stored = QCborValue::fromVariant(value);
    if (!map.contains(key))
        map.insert(key, stored);
    else if (map.value(key) != stored)
        map = replaced(map, key, stored);
    else
        return;
    markDirty(domain);
    emit changed(domain, key);
}

void Defaults::rename(const QString& from, const QString& to, const QString& domain)
{
    QCborMap& map = load(domain);
    if (from == to || !map.contains(from))
        return;
    const QCborValue fromKey(from);
    const QCborValue toKey(to);
    MapBuilder renamed;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key() == fromKey)
            renamed.append(toKey, it.value());
        else if (it.key() != toKey)
            renamed.append(it.key(), it.value());
    }
    map = renamed.take();
    markDirty(domain);
    emit changed(domain, from);
    emit changed(domain, to);
}

void Defaults::remove(const QString& key, const QString& domain)
{
    QCborMap& map = load(domain);
    if (!map.contains(key))
        return;
    map = replaced(map, key, std::nullopt);
    markDirty(domain);
    emit changed(domain, key);
}

QVariantMap Defaults::domain(const QString& name) const
{
    return load(name).toVariantMap();
}

bool Defaults::domainExists(const QString& name) const
{
    return !load(name).isEmpty() || QFile::exists(filePath(name));
}

void Defaults::markDirty(const QString& domain)
{
    m_dirty.insert(domain);
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void Defaults::flush()
{
    m_flushTimer.stop();
    const QSet<QString> dirty = std::exchange(m_dirty, {});
    for (const QString& domain : dirty) {
        if (!write(domain))
            m_dirty.insert(domain);
    }
    if (m_dirty.isEmpty()) {
        m_retry.reset();
        m_retryMs = 0;
    } else {
        scheduleRetry();
    }
}

void Defaults::scheduleRetry()
{
    // A change made meanwhile tries at once anyway; the waits go on growing until a write works.
    if (m_retry && m_retry->isActive())
        return;
    m_retryMs = m_retryMs == 0 ? firstRetryMs : std::min(2 * m_retryMs, longestRetryMs);
    m_retry = m_clock.schedule(m_retryMs, false, [this] { flush(); });
}

bool Defaults::flushBeforeExit()
{
    flush();
    m_retry.reset();
    for (const QString& domain : std::as_const(m_dirty)) {
        if (m_lostAtExit.contains(domain))
            continue;
        m_lostAtExit.insert(domain);
        qCWarning(lcStore).noquote()
            << QStringLiteral("Cannot save the settings to %1 (%2) before the program ends: the changes "
                              "not saved by now are lost.")
                   .arg(filePath(domain), m_unsaved.value(domain));
    }
    return m_dirty.isEmpty();
}

bool Defaults::write(const QString& domain)
{
    // Such a name has no file it could be saved to.
    if (!isValidDomainName(domain))
        return true;
    // Kept in memory only: the file holds what could not be read.
    if (m_unsavable.contains(domain))
        return true;
    const QString path = filePath(domain);
    std::optional<QString> error = makeFolders(m_directory);
    if (error)
        *error = QStringLiteral("the folder %1 cannot be made: %2").arg(m_directory, *error);
    else
        error = writeFileAtomically(path, QCborValue(m_domains.value(domain)).toCbor());
    if (error) {
        if (!m_unsaved.contains(domain)) {
            qCWarning(lcStore).noquote()
                << QStringLiteral(
                       "Cannot save the settings to %1 (%2): changes are kept until they can be saved.")
                       .arg(path, *error);
        }
        m_unsaved.insert(domain, *error);
        return false;
    }
    if (m_unsaved.remove(domain))
        qCInfo(lcStore).noquote() << QStringLiteral("Saved the settings to %1 again.").arg(path);
    ++m_fileWrites;
    return true;
}

bool Defaults::canSave(const QString& domain) const
{
    load(domain);
    return isValidDomainName(domain) && !m_unsavable.contains(domain);
}

std::optional<QByteArray> Defaults::fileContents(const QString& domain, const QVariantMap& changes) const
{
    if (!canSave(domain))
        return std::nullopt;
    QCborMap map = load(domain);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const bool removes = !it.value().isValid() || it.value().isNull();
        if (map.contains(it.key()))
            map = replaced(map, it.key(),
                           removes ? std::nullopt : std::optional(QCborValue::fromVariant(it.value())));
        else if (!removes)
            map.insert(it.key(), QCborValue::fromVariant(it.value()));
    }
    return QCborValue(map).toCbor();
}

} // namespace orvik::platform
