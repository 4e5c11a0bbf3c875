#pragma once

#include "settings/frame/SettingsPage.h"

#include <QPixmap>
#include <QWidget>

#include <array>

namespace orvik {

class SidebarButton;

// The settings window's left column: the application's icon and name, one row per page, and
// the maker's name at the foot. Clicking a row selects its page (selectionChanged), which the
// window turns into the page below and "settings.page".
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(SettingsPage selection, QWidget* parent = nullptr);

    SettingsPage selection() const { return m_selection; }
    // Shows `page` as selected without announcing it.
    void setSelection(SettingsPage page);
    SidebarButton* button(SettingsPage page) const;

signals:
    void selectionChanged(SettingsPage page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void select(SettingsPage page);

    SettingsPage m_selection;
    std::array<SidebarButton*, SettingsPages::all.size()> m_buttons{};
};

} // namespace orvik
