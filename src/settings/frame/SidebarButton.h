#pragma once

#include "settings/frame/SettingsPage.h"

#include <QAbstractButton>

namespace orvik {

// One row of the sidebar: the page's symbol on a small rounded tile and its title, on a
// rounded highlight when selected (or, fainter, while the pointer is over it). The whole row
// takes clicks.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarButton(SettingsPage page, QWidget* parent = nullptr);

    SettingsPage page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }

    static constexpr int symbolTileSide = 26;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 6;
    static constexpr int spacing = 10;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsPage m_page;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace orvik
