#pragma once

#include "settings/blocks/layouts/FlowLayout.h"
#include "settings/blocks/layouts/KeyedWidgetList.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvik {

// Removable chips, one per string, each a short label and an "xmark" button that hands the
// chip's own string (not its label) to `onRemove`. They flow onto as many lines as the width
// needs, so every chip stays whole and removable. Chips are kept by their string, so a chip
// survives changes of the others.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    using Label = std::function<QString(const QString& item)>;
    using Remove = std::function<void(const QString& item)>;

    FlowChips(Label label, Remove onRemove, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }
    // The chip of `item` (its first one), or null.
    QWidget* chip(const QString& item) const { return m_chips.widget(item); }

private:
    Label m_label;
    Remove m_onRemove;
    QStringList m_items;
    FlowLayout* m_flow = nullptr;
    KeyedWidgetList<QString, QWidget, FlowLayout> m_chips;
};

} // namespace orvik
