#pragma once

#include <QList>
#include <QSet>

#include <algorithm>

namespace orvik {

// Reorders `list` the way reorderable list views do: the elements at `offsets` are taken out,
// keeping their relative order, and put back in front of the element that stood at
// `destination` before the move; a destination equal to the size puts them at the end.
// Offsets outside the list are ignored, and the destination is clamped to 0..size.
template <typename T>
QList<T> movedList(const QList<T>& list, const QSet<qsizetype>& offsets, qsizetype destination) {
    const qsizetype count = list.size();
    destination = std::clamp<qsizetype>(destination, 0, count);
    QList<T> before;
    QList<T> moved;
    QList<T> after;
    before.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (offsets.contains(i))
            moved.append(list.at(i));
        else if (i < destination)
            before.append(list.at(i));
        else
            after.append(list.at(i));
    }
    before.append(moved);
    before.append(after);
    return before;
}

} // namespace orvik
