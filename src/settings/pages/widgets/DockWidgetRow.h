#pragma once

#include "dock/panel/PopoverWindow.h"
#include "model/DockItem.h"
#include "settings/blocks/HoverRow.h"
#include "settings/blocks/SettingsWidgetServices.h"

#include <QPointer>

class QPushButton;

namespace orvik {

class DockStore;
class RemoveButton;

namespace platform {
class Defaults;
}

// One widget of the dock on the Widgets page: the kind's symbol, title and category, a
// "Customize" button whose popover holds a live tile, this item's size editor and the options
// shared by every widget of the kind, and a remove button.
class DockWidgetRow : public HoverRow {
    Q_OBJECT
public:
    DockWidgetRow(DockStore& store, platform::Defaults& defaults, const SettingsWidgetServices& services,
                  const DockItem& item, QWidget* parent = nullptr);

    const DockItem& item() const { return m_item; }
    WidgetKind kind() const { return m_kind; }
    // Takes the row's fresh copy of its item (same id).
    void setItem(const DockItem& item) { m_item = item; }

    void remove();
    // Opens the "Customize" popover (showsOptions).
    void showOptions();
    bool showsOptions() const { return m_popover != nullptr; }
    PopoverWindow* popover() const { return m_popover; }

    QPushButton* customizeButton() const { return m_customize; }
    RemoveButton* removeButton() const { return m_remove; }

    // The popover's content: the tile and title, "This widget" with the size editor, and for kinds
    // with options "All <title> widgets" with the shared options.
    QWidget* optionsContent();

private:
    DockStore& m_store;
    platform::Defaults& m_defaults;
    SettingsWidgetServices m_services;
    DockItem m_item;
    WidgetKind m_kind;
    QPushButton* m_customize = nullptr;
    RemoveButton* m_remove = nullptr;
    QPointer<PopoverWindow> m_popover;
};

} // namespace orvik
