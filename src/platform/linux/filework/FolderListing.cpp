#include "platform/linux/filework/FolderListing.h"

#include "platform/folders/ReadUpTo.h"

#include <QByteArray>
#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// Larger ".hidden" files are not read.
constexpr qint64 kMaxHiddenListBytes = 1 << 20;

QSet<QString> namesHiddenBy(int folderFd) {
    QSet<QString> names;
    // Without O_NONBLOCK, a named pipe called ".hidden" would hold the open until some writer came.
    const int fd = ::openat(folderFd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return names;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxHiddenListBytes) {
        for (QByteArray line : readUpTo(fd, st.st_size).split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                names.insert(QFile::decodeName(line));
        }
    }
    ::close(fd);
    return names;
}

// Linux keeps no date on which an entry was put into its folder. The time its inode last changed
// stands in (creating, moving or renaming a file sets it), then its modification time.
qint64 dateAddedNs(int folderFd, const char* name) {
    struct statx stx {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW, STATX_CTIME | STATX_MTIME, &stx) != 0)
        return FolderListing::distantPast;
    const auto ns = [](const statx_timestamp& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    if (stx.stx_mask & STATX_CTIME)
        return ns(stx.stx_ctime);
    if (stx.stx_mask & STATX_MTIME)
        return ns(stx.stx_mtime);
    return FolderListing::distantPast;
}

// The user's language decides how names are ordered. The C locale (no language set) would order
// by code points, which puts "File 10" before "File 2" and "Zeta" before "alpha"; the
// language-neutral order of English stands in for it.
QLocale collationLocale() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

// Names equal for a person (same letters in another case) are put in a fixed order by their
// case, then by their code points, so a listing never depends on the order in which the file
// system happens to return entries.
class NameOrder {
public:
    explicit NameOrder(const std::vector<FolderListing::Entry>& entries)
        : m_entries(entries)
        , m_collator(collationLocale())
        , m_tieBreaker(collationLocale()) {
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_tieBreaker.setNumericMode(true);
        m_tieBreaker.setCaseSensitivity(Qt::CaseSensitive);
        // One key per entry, so the many comparisons of a sort compare bytes.
        m_keys.reserve(entries.size());
        for (const FolderListing::Entry& entry : entries)
            m_keys.push_back(m_collator.sortKey(entry.name));
    }

    int compare(int a, int b) const {
        if (const int order = m_keys[size_t(a)].compare(m_keys[size_t(b)]))
            return order;
        const QString& nameA = m_entries[size_t(a)].name;
        const QString& nameB = m_entries[size_t(b)].name;
        if (const int order = m_tieBreaker.compare(nameA, nameB))
            return order;
        return nameA.compare(nameB);
    }

private:
    const std::vector<FolderListing::Entry>& m_entries;
    QCollator m_collator;
    QCollator m_tieBreaker;
    std::vector<QCollatorSortKey> m_keys;
};

} // namespace

QString FolderListing::extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

std::optional<std::vector<FolderListing::Entry>> FolderListing::read(const QString& folderPath,
                                                                     const QList<Order>& orders,
                                                                     const QSet<QByteArray>& notLookedAt)
{
    const int folderFd =
        ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return std::nullopt;
    std::optional<std::vector<Entry>> entries = read(folderFd, orders, notLookedAt);
    ::close(folderFd);
    return entries;
}

std::optional<std::vector<FolderListing::Entry>> FolderListing::read(int folderFd, const QList<Order>& orders,
                                                                     const QSet<QByteArray>& notLookedAt)
{
    const bool withDates = orders.contains(Order::dateAdded);
    const bool withExtensions = orders.contains(Order::kind);
    // The stream owns the descriptor it reads, and closes it: a copy of the caller's.
    const int readFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (readFd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(readFd);
    if (!dir) {
        ::close(readFd);
        return std::nullopt;
    }
    // The copy shares the caller's place in the folder, which an earlier reading may have left
    // at its end.
    ::rewinddir(dir);

    const QSet<QString> hiddenNames = namesHiddenBy(folderFd);
    std::vector<Entry> entries;
    while (const dirent* found = ::readdir(dir)) {
        if (found->d_name[0] == '.') // dot files, and "." and ".."
            continue;
        Entry entry;
        entry.nativeName = QByteArray(found->d_name);
        entry.name = QFile::decodeName(entry.nativeName);
        if (hiddenNames.contains(entry.name))
            continue;
        if (withDates && !notLookedAt.contains(entry.nativeName))
            entry.dateAddedNs = dateAddedNs(folderFd, found->d_name);
        if (withExtensions)
            entry.extension = extensionOf(entry.name);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir); // closes readFd too
    return entries;
}

std::vector<int> FolderListing::order(const std::vector<Entry>& entries, Order sort, int limit) {
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const size_t count = std::min(order.size(), size_t(std::max(limit, 0)));

    // Every order ends on the position in `entries`, which makes it total: the result is that of
    // a stable sort, and only the first `count` entries need to be put in order.
    const auto sortFirst = [&](auto before) {
        std::partial_sort(order.begin(), order.begin() + qsizetype(count), order.end(), before);
    };
    switch (sort) {
    case Order::dateAdded:
        sortFirst([&](int a, int b) {
            const qint64 dateA = entries[size_t(a)].dateAddedNs;
            const qint64 dateB = entries[size_t(b)].dateAddedNs;
            return dateA != dateB ? dateA > dateB : a < b;
        });
        break;
    case Order::name: {
        const NameOrder names(entries);
        sortFirst([&](int a, int b) {
            const int byName = names.compare(a, b);
            return byName != 0 ? byName < 0 : a < b;
        });
        break;
    }
    case Order::kind: {
        const NameOrder names(entries);
        sortFirst([&](int a, int b) {
            // Plain text, not a person's order: entries without an extension come first.
            if (const int byExtension = entries[size_t(a)].extension.compare(entries[size_t(b)].extension))
                return byExtension < 0;
            const int byName = names.compare(a, b);
            return byName != 0 ? byName < 0 : a < b;
        });
        break;
    }
    }
    order.resize(count);
    return order;
}

} // namespace orvik::platform
