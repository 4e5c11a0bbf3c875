#pragma once

#include "settings/blocks/layouts/KeyedWidgetList.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/pages/items/AppPicker.h"
#include "settings/pages/items/ItemRow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QLabel;

namespace orvik {

class ActionTile;
class DockStore;
class ReorderableColumn;
class SettingsCard;
class ToggleRow;

// The "Dock" page: six tiles that add to the dock (or replace it with the system dock's
// layout), the dock's items in order, one row each, put in order by dragging rows, and the
// switch for running apps that are not pinned. Rows are kept by item id across store changes.
class DockItemsPage : public QWidget {
    Q_OBJECT
public:
    explicit DockItemsPage(const SettingsContext& context, QWidget* parent = nullptr);

    // Height of the item list for `count` rows.
    static int listHeight(int count) { return count * rowPitch + 8; }
    static constexpr int rowPitch = 46;
    // Where the file panel of "Other…" opens.
    static QString applicationsFolder();

    // "Add App": the picker of installed apps (with "Other…" for the file panel).
    void chooseApps();
    // The file panel for launchers kept anywhere ("Other…").
    void chooseAppFiles();
    void chooseFolders();
    // "Import from Dock"; when there is nothing to import the dock stays and the page says so.
    void importFromSystemDock();

    ActionTile* tile(int index) const { return m_tiles.value(index); }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* importNote() const { return m_importNote; }
    AppPicker* appPicker() const { return m_appPicker; }
    QLabel* caption() const { return m_caption; }
    ReorderableColumn* list() const { return m_list; }
    QList<ItemRow*> rows() const { return m_rows.widgets(); }
    ItemRow* row(QUuid id) const { return m_rows.widget(id); }
    ToggleRow* runningAppsRow() const { return m_runningApps; }

private:
    void syncRows();
    void refreshSettings();

    SettingsContext m_context;
    DockStore& m_store;
    QList<ActionTile*> m_tiles;
    QLabel* m_importNote = nullptr;
    QPointer<AppPicker> m_appPicker;
    QLabel* m_empty = nullptr;
    ReorderableColumn* m_list = nullptr;
    KeyedWidgetList<QUuid, ItemRow> m_rows;
    QLabel* m_caption = nullptr;
    ToggleRow* m_runningApps = nullptr;
};

} // namespace orvik
