#pragma once

#include "platform/folders/FileWork.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <climits>
#include <optional>
#include <vector>

namespace orvik::platform {

// Reading a folder's visible entries and putting them in the order of a stack's sort.
class FolderListing {
public:
    using Order = FileWork::ListOrder;

    struct Entry {
        QString name;
        // The lower-cased extension, empty when the name has none (read for the kind order).
        QString extension;
        // When the entry was put into the folder, in ns since the epoch (read for the date order).
        qint64 dateAddedNs = distantPast;
        // The name as the file system holds it, which `name` may not spell exactly (bytes that
        // are no UTF-8).
        QByteArray nativeName;
    };
    static constexpr qint64 distantPast = LLONG_MIN;

    // The folder's entries in the order the file system gives them, without hidden ones: names
    // starting with a dot and names listed in the folder's ".hidden" file. What `orders` need is
    // read once per entry here, except for the entries named in `notLookedAt` (points of mounts
    // that may not answer), which are listed by name alone. None when the folder can't be read.
    static std::optional<std::vector<Entry>> read(const QString& folderPath, const QList<Order>& orders,
                                                  const QSet<QByteArray>& notLookedAt = {});
    // The same for the folder open as `folderFd`, which stays open.
    static std::optional<std::vector<Entry>> read(int folderFd, const QList<Order>& orders,
                                                  const QSet<QByteArray>& notLookedAt = {});

    // The positions in `entries` of the first `limit` entries in `order`:
    // - dateAdded: newest first;
    // - name: numbers by value, letters without regard to case, in the user's language;
    // - kind: by extension as plain text (none first), then by name.
    // Entries equal in that order keep the order they have in `entries`.
    static std::vector<int> order(const std::vector<Entry>& entries, Order order, int limit);

    // The lower-cased text after the last dot, unless that dot starts or ends the name.
    static QString extensionOf(const QString& name);
};

} // namespace orvik::platform
