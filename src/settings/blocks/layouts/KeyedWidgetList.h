#pragma once

#include <QBoxLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace orvik {

// Keeps one widget per key in a box layout, in the order of the keys, across model changes:
// sync() makes widgets only for new keys, lets the widgets of vanished keys go, moves kept
// widgets to their new places and hands each kept widget its fresh model value. Kept widgets
// keep their identity, so a slider being dragged, an open popover or a focused text field in
// one row survives a change made by another row (or by that very row).
//
// Keys only need ==: item ids, widget kinds, theme and profile ids, paths, zone ids. Lists
// here are short, so lookups are linear.
// `Layout` is a box layout or any layout with the same insertWidget/removeWidget/indexOf.
template <typename Key, typename Widget, typename Layout = QBoxLayout> class KeyedWidgetList {
public:
    // The widgets occupy `layout` from position `firstIndex` on (other rows may come before
    // or after them).
    explicit KeyedWidgetList(Layout* layout, int firstIndex = 0)
        : m_layout(layout)
        , m_firstIndex(firstIndex)
    {}

    // `create(key)` makes the widget of a new key (the list parents it); `update(widget, key)`
    // brings a kept widget up to date. Widgets of keys that are gone are hidden and taken out
    // at once and deleted once control returns to the event loop, so a row whose own handler
    // caused its removal is still there when that handler returns.
    template <typename Create, typename Update>
    void sync(const QList<Key>& keys, Create&& create, Update&& update)
    {
        QList<Entry> next;
        next.reserve(keys.size());
        for (const Key& key : keys) {
            auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                      [&key](const Entry& entry) { return entry.first == key; });
            if (found != m_entries.end() && found->second) {
                update(found->second.data(), key);
                next.append(std::move(*found));
                m_entries.erase(found);
            } else {
                if (found != m_entries.end())
                    m_entries.erase(found);
                Widget* widget = create(key);
                next.append(Entry(key, QPointer<Widget>(widget)));
            }
        }
        for (const Entry& gone : std::as_const(m_entries))
            retire(gone.second.data());
        m_entries = std::move(next);

        int position = m_firstIndex;
        for (const Entry& entry : std::as_const(m_entries)) {
            Widget* widget = entry.second.data();
            if (m_layout->indexOf(widget) != position) {
                m_layout->removeWidget(widget);
                m_layout->insertWidget(position, widget);
            }
            widget->show();
            ++position;
        }
    }

    Widget* widget(const Key& key) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.first == key)
                return entry.second.data();
        }
        return nullptr;
    }

    QList<Key> keys() const
    {
        QList<Key> result;
        for (const Entry& entry : m_entries)
            result.append(entry.first);
        return result;
    }

    QList<Widget*> widgets() const
    {
        QList<Widget*> result;
        for (const Entry& entry : m_entries)
            result.append(entry.second.data());
        return result;
    }

    qsizetype size() const { return m_entries.size(); }

private:
    using Entry = std::pair<Key, QPointer<Widget>>;

    void retire(Widget* widget)
    {
        if (!widget)
            return;
        widget->hide();
        m_layout->removeWidget(widget);
        widget->deleteLater();
    }

    Layout* m_layout;
    int m_firstIndex;
    QList<Entry> m_entries;
};

} // namespace orvik
