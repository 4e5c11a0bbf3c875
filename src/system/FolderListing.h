#pragma once

#include "model/StackSort.h"

#include <QList>
#include <QString>

#include <climits>
#include <optional>
#include <vector>

namespace orvik {

// Reading a folder's visible entries and putting them in the order of a stack's sort.
class FolderListing {
public:
    struct Entry {
        QString name;
        // The lower-cased extension, empty when the name has none (read for the kind sort).
        QString extension;
        // When the entry was put into the folder, in ns since the epoch (read for the date sort).
        qint64 dateAddedNs = distantPast;
    };
    static constexpr qint64 distantPast = LLONG_MIN;

    // The folder's entries in the order the file system gives them, without hidden ones: names
    // starting with a dot and names listed in the folder's ".hidden" file. What `sort` needs is
    // read once per entry here. None when the folder can't be read.
    static std::optional<std::vector<Entry>> read(const QString& folderPath, StackSort sort);
    // The same, read once for several sorts: what any of them needs is read.
    static std::optional<std::vector<Entry>> read(const QString& folderPath, const QList<StackSort>& sorts);

    // The positions in `entries` of the first `limit` entries in the order of `sort`:
    // - dateAdded: newest first;
    // - name: numbers by value, letters without regard to case, in the user's language;
    // - kind: by extension as plain text (none first), then by name.
    // Entries equal in that order keep the order they have in `entries`.
    static std::vector<int> order(const std::vector<Entry>& entries, StackSort sort, int limit);

    // The lower-cased text after the last dot, unless that dot starts or ends the name.
    static QString extensionOf(const QString& name);
};

} // namespace orvik
