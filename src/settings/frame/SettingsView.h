#pragma once

#include "settings/blocks/SettingsContext.h"
#include "settings/frame/SettingsPage.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace orvik {

class DockPreviewHero;
class SettingsSidebar;

namespace platform {
class Defaults;
}

// The settings window's content: the sidebar on the left; on the right the live preview on
// top and the selected page scrolling below it. Fixed at 940 × 720 and dark. The selected
// page is kept in "settings.page"; switching pages makes the page (and its scroll area) anew,
// so a page always opens at its top with fresh state.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{940, 720};
    static constexpr int sidebarWidth = 220;
    static constexpr int pagePadding = 28;
    static constexpr int pageSpacing = 20;

    explicit SettingsView(SettingsContext context, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The page stored in `defaults`, the Dock page when none or no page's raw value is stored.
    static SettingsPage storedPage(const platform::Defaults& defaults);

    SettingsPage page() const { return m_page; }
    // Selects `page` as a click on its sidebar row does: stores it and shows it.
    void setPage(SettingsPage page);

    const SettingsContext& context() const { return m_context; }
    SettingsSidebar* sidebar() const { return m_sidebar; }
    DockPreviewHero* hero() const { return m_hero; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // The current page's content (below its header).
    QWidget* pageContent() const { return m_pageContent; }

signals:
    void pageChanged(SettingsPage page);

private:
    void showPage(SettingsPage page);

    SettingsContext m_context;
    SettingsPage m_page;
    SettingsSidebar* m_sidebar = nullptr;
    DockPreviewHero* m_hero = nullptr;
    QVBoxLayout* m_rightColumn = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QWidget> m_pageContent;
};

} // namespace orvik
