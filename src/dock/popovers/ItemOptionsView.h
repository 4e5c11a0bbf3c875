#pragma once

#include "dock/popovers/ItemOptionsServices.h"
#include "dock/view/DockEntryController.h"
#include "model/DockEntry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvik {

class AppIconWidget;
class ItemSizeEditor;
class OptionRow;
class SliderRow;

// The content of a tile's options popover: the tile's icon and name, its size controls, the
// actions that fit its kind, and the dock's edge, auto-hide and Add menu.
//
// Built once for its tile; while shown, the rows, titles and controls follow the store, the
// running apps, the shelf, the pomodoro timer and the Trash in place. A row's click first
// closes the popover (through `close`) and then runs its action on the next turn of the event
// loop, so the action never meets the popover; the size and dock controls, the "Keep in Dock"
// hint and the Add menu leave it open.
class ItemOptionsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 330;
    static constexpr int padding = 14;
    static constexpr int sectionSpacing = 12;

    ItemOptionsView(DockEntry entry, ItemOptionsServices services, std::function<void()> close,
                    QWidget* parent = nullptr);

    const DockEntry& entry() const { return m_entry; }

    // The title of the header: the tile's label, else "Separator" or "Spacer".
    static QString headerTitle(const DockEntry& entry);

    // The action rows in their order (hidden ones included) and the Add menu's texts as it would
    // open now.
    QList<OptionRow*> rows() const { return m_rows; }
    QList<OptionRow*> visibleRows() const;
    OptionRow* row(const QString& title) const;
    QStringList addMenuTitles() const;
    // Runs the Add menu's item of that title as a click would.
    void triggerAddMenu(const QString& title);

    // Makes the popover factory of the dock's tiles: the options kind gets this view in a
    // popover; the other kinds go to `others` (a placeholder card without it).
    static DockEntryController::PopoverFactory
    popoverFactory(ItemOptionsServices services, DockEntryController::PopoverFactory others = {});

private:
    void buildHeader();
    void buildSizeSection();
    void buildRows();
    void buildDockControls();
    OptionRow* addRow(const QString& title, const QString& symbol, bool isDestructive,
                      std::function<void()> action);
    void refresh();
    void refreshHeaderIcon();
    void fillAddMenu();
    bool isRunning() const;

    DockEntry m_entry;
    ItemOptionsServices m_services;
    std::function<void()> m_close;

    QLabel* m_headerIcon = nullptr;
    AppIconWidget* m_appIcon = nullptr;
    SliderRow* m_spacerWidth = nullptr;
    ItemSizeEditor* m_sizeEditor = nullptr;
    QWidget* m_keepHint = nullptr;
    QWidget* m_rowsBox = nullptr;
    QList<OptionRow*> m_rows;
    // Rows whose presence or wording follows live state.
    OptionRow* m_restoreIconRow = nullptr;
    OptionRow* m_hideRow = nullptr;
    OptionRow* m_quitRow = nullptr;
    OptionRow* m_startRow = nullptr;
    OptionRow* m_clearShelfRow = nullptr;
    QComboBox* m_sortPicker = nullptr;
    QButtonGroup* m_positions = nullptr;
    QCheckBox* m_autoHide = nullptr;
    QToolButton* m_addButton = nullptr;
    QMenu* m_addMenu = nullptr;
};

} // namespace orvik
