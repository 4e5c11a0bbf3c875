#pragma once

#include "settings/blocks/layouts/AdaptiveGridLayout.h"
#include "settings/blocks/layouts/KeyedWidgetList.h"
#include "settings/pages/icons/CustomIconCell.h"

#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;

namespace orvik {

class DockStore;
class ElidedLabel;
class IconCache;
class IconShapePicker;
struct SettingsContext;

namespace platform {
class FilePanels;
}

// The "Icons" page: the common icon shape, a custom image per pinned app, and the icon-pack
// folder whose images replace matching app icons.
class IconsPage : public QWidget {
    Q_OBJECT
public:
    explicit IconsPage(const SettingsContext& context, QWidget* parent = nullptr);
    ~IconsPage() override;

    // What the Icon Pack card says the pack's files are named like.
    static QString iconPackHint();

    // Asks for the icon-pack folder; a chosen folder is set, a cancelled panel changes nothing.
    void chooseIconPack();
    void refresh();

    IconShapePicker* shapePicker() const { return m_shapePicker; }
    QList<CustomIconCell*> cells() const { return m_cells->widgets(); }
    CustomIconCell* cell(const QString& path) const { return m_cells->widget(path); }
    ElidedLabel* packPathLabel() const { return m_packPath; }
    QPushButton* removePackButton() const { return m_removePack; }

private:
    void syncCells();

    DockStore& m_store;
    IconCache& m_icons;
    platform::FilePanels& m_panels;
    IconShapePicker* m_shapePicker = nullptr;
    std::unique_ptr<KeyedWidgetList<QString, CustomIconCell, AdaptiveGridLayout>> m_cells;
    ElidedLabel* m_packPath = nullptr;
    QPushButton* m_removePack = nullptr;
};

} // namespace orvik
