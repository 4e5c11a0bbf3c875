#pragma once

#include "dock/panel/PopoverWindow.h"
#include "model/DockItem.h"
#include "model/SettingsRanges.h"
#include "settings/blocks/HoverRow.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace orvik {

class DockStore;
class IconCache;
class RemoveButton;
class TrashMonitor;
struct SettingsContext;

namespace platform {
class Defaults;
class FilePanels;
} // namespace platform

// One item of the dock on the Dock page: its icon, name and kind, the controls that edit it in
// place (a spacer's width, a folder's sort, the item's size in a popover, an app's custom
// icon) and its removal. The row keeps a copy of its item that the page refreshes on every
// change, and updates its controls in place, so a drag of its own slider or its open size
// popover survives the store changes they cause.
class ItemRow : public HoverRow {
    Q_OBJECT
public:
    ItemRow(const SettingsContext& context, const DockItem& item, QWidget* parent = nullptr);

    const DockItem& item() const { return m_item; }
    void setItem(const DockItem& item);

    // The first and second lines for `item` (`customIcons` holds the apps with a custom icon).
    static QString displayName(const DockItem& item);
    // `appGone`: the app's file was found gone.
    static QString subtitle(const DockItem& item, bool hasCustomIcon, bool appGone);
    // The scales as "1.5×1.0" (a missing one counts as 1); empty when the item has none.
    static QString resizeText(const DockItem& item);
    static bool isResized(const DockItem& item);
    // "31 pt": the width truncated toward zero; a width no whole number holds shows "— pt".
    static QString widthLabel(double width);

    void chooseCustomIcon();
    void showSize();
    bool showsSize() const { return m_popover != nullptr; }
    PopoverWindow* popover() const { return m_popover; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QSlider* spacerSlider() const { return m_slider; }
    QLabel* spacerLabel() const { return m_widthLabel; }
    QComboBox* sortPicker() const { return m_sort; }
    QToolButton* resizeButton() const { return m_resize; }
    QToolButton* iconButton() const { return m_iconButton; }
    RemoveButton* removeButton() const { return m_remove; }

    // The widest a name stands in the row, far more than a name needs: a longer one is elided,
    // so a launcher's name of any length keeps the row within the page.
    static constexpr int longestName = 360;
    static constexpr double spacerMinimum = SettingsRanges::spacerWidth.minimum;
    static constexpr double spacerMaximum = SettingsRanges::spacerWidth.maximum;

private:
    // Shows the item afresh, and asks again whether its app is there.
    void renew();
    void refresh();
    // Asks whether the app's file is there, through FileWork: it may lie on a mount that stops
    // answering. The subtitle follows the answer.
    void lookForApp();
    // The folder's or the Trash's picture.
    void refreshIcon();
    double spacerWidth() const;

    DockStore& m_store;
    platform::Defaults& m_defaults;
    IconCache& m_icons;
    platform::FilePanels& m_panels;
    TrashMonitor* m_trash = nullptr;
    DockItem m_item;
    bool m_appGone = false;
    bool m_lookingForApp = false;
    bool m_lookAgain = false;

    QToolButton* m_iconButton = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_subtitle = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_widthLabel = nullptr;
    QComboBox* m_sort = nullptr;
    QToolButton* m_resize = nullptr;
    RemoveButton* m_remove = nullptr;
    QPointer<PopoverWindow> m_popover;
};

} // namespace orvik
