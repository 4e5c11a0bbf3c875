/*
 * Reads a theme's icon-theme.cache straight from a read-only memory map. open() accepts the file
 * only when no older than the theme folder and its listed directories and when it carries major
 * version 1. find() walks from the header's offsets through the hash table to the icon's image
 * list. Every read goes through word(), half() or string(), which give nothing for a span not
 * wholly inside the map, so a truncated or corrupt file ends a lookup early instead of reading
 * past the end.
 */
#include "platform/linux/themes/IconThemeCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

namespace orvik::platform {
namespace {

// An empty bucket, or the end of a chain.
constexpr quint32 noOffset = 0xffffffffu;
// A chain longer than this is a corrupt file going round in circles.
constexpr int longestChain = 4096;

// The cache's hash of an icon name: its bytes as signed chars.
quint32 nameHash(const QByteArray& name)
{
    if (name.isEmpty()) {
        return 0;
    }
    // Each byte is sign-extended, so bytes of 128 and above count as negative; the result is h*31
    // + c with unsigned wrap-around, e.g. "ab" gives 97*31 + 98 = 3105.
    quint32 hash = quint32(qint32(static_cast<signed char>(name.at(0))));
    for (qsizetype i = 1; i < name.size(); ++i) {
        hash = (hash << 5) - hash + quint32(qint32(static_cast<signed char>(name.at(i))));
    }
    return hash;
}

} // namespace

std::unique_ptr<IconThemeCache> IconThemeCache::open(const QString& themeFolder, const QStringList& directories)
{
    const QFileInfo info(themeFolder + QStringLiteral("/icon-theme.cache"));
    // Twelve bytes hold the header's version and two offsets; the upper limit keeps the size
    // within quint32 and the map small.
    if (!info.isFile() || info.size() < 12 || info.size() > 64 * 1024 * 1024) {
        return nullptr;
    }
    const QDateTime written = info.lastModified();
    if (QFileInfo(themeFolder).lastModified() > written) {
        return nullptr;
    }
    for (const QString& directory : directories) {
        const QFileInfo folder(themeFolder + QLatin1Char('/') + directory);
        if (folder.exists() && folder.lastModified() > written) {
            return nullptr;
        }
    }
    std::unique_ptr<IconThemeCache> cache(new IconThemeCache);
    cache->m_file.setFileName(info.filePath());
    if (!cache->m_file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    cache->m_size = quint32(cache->m_file.size());
    cache->m_data = cache->m_file.map(0, cache->m_size);
    // The first half-word is the major version; only version 1 is read.
    if (!cache->m_data || cache->half(0) != quint16(1)) {
        return nullptr;
    }
    return cache;
}

std::optional<quint32> IconThemeCache::word(quint64 offset) const
{
    // Written as a subtraction so a huge offset cannot overflow: in a 12-byte file, offset 10
    // leaves 2 bytes and gives nothing.
    if (offset > m_size || m_size - offset < 4) {
        return std::nullopt;
    }
    return qFromBigEndian<quint32>(m_data + offset);
}

std::optional<quint16> IconThemeCache::half(quint64 offset) const
{
    if (offset > m_size || m_size - offset < 2) {
        return std::nullopt;
    }
    return qFromBigEndian<quint16>(m_data + offset);
}

QByteArrayView IconThemeCache::string(quint64 offset) const
{
    if (offset >= m_size) {
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(m_data + offset);
    // qstrnlen stops at the map's end, so a length equal to the remaining bytes means no NUL was
    // found.
    const qsizetype length = qstrnlen(begin, m_size - offset);
    if (length == qsizetype(m_size - offset)) {
        return {}; // not ended inside the file
    }
    return QByteArrayView(begin, length);
}

QList<IconThemeCache::Entry> IconThemeCache::find(const QString& name) const
{
    QList<Entry> entries;
    const QByteArray key = name.toUtf8();
    const auto hashOffset = word(4);
    const auto directoryListOffset = word(8);
    if (!hashOffset || !directoryListOffset) {
        return entries;
    }
    // The hash table starts with its bucket count, then one node offset per bucket; the directory
    // list starts with its count, then one name offset per directory.
    const auto buckets = word(*hashOffset);
    const auto directoryCount = word(*directoryListOffset);
    if (!buckets || *buckets == 0 || !directoryCount) {
        return entries;
    }
    // A zero bucket count was refused above, since it would divide by zero here.
    auto icon = word(quint64(*hashOffset) + 4 + 4ull * (nameHash(key) % *buckets));
    for (int step = 0; icon && *icon != noOffset && step < longestChain; ++step) {
        const auto next = word(*icon);
        // Each chain node is three words: the next node, the icon's name and its image list.
        const auto nameOffset = word(quint64(*icon) + 4);
        const auto imagesOffset = word(quint64(*icon) + 8);
        if (!next || !nameOffset || !imagesOffset) {
            return entries;
        }
        if (string(*nameOffset) != key) {
            icon = next;
            continue;
        }
        const auto images = word(*imagesOffset);
        // Image entries are 8 bytes, a directory index and a format half-word first; the count is
        // capped at 65535 so a corrupt count cannot run for billions of entries.
        for (quint32 i = 0; images && i < *images && i < 0xffff; ++i) {
            const quint64 image = quint64(*imagesOffset) + 4 + 8ull * i;
            const auto directory = half(image);
            const auto formats = half(image + 2);
            if (!directory || !formats || *directory >= *directoryCount) {
                // A bad entry ends the lookup with the entries read so far.
                return entries;
            }
            const auto directoryName = word(quint64(*directoryListOffset) + 4 + 4ull * *directory);
            if (!directoryName) {
                return entries;
            }
            entries << Entry{QString::fromUtf8(string(*directoryName)), *formats};
        }
        // Only the first node whose name matches is used.
        return entries;
    }
    return entries;
}

} // namespace orvik::platform
