#pragma once

#include "model/DockProfile.h"

#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvik {

class DockStore;
class IconCache;

// One profile on the Profiles page: its symbol (a menu of the ten symbols), name with an
// "Active" badge, item and desktop counts, a miniature of its dock, "Switch" when it is not the
// active one, and its menu (link to this desktop, remove links, rename, delete). Every action
// goes to the store by the profile's id, so a card whose profile has gone does nothing.
class ProfileCard : public QWidget {
    Q_OBJECT
public:
    // The widest a profile's name stands on its card: a longer one is elided.
    static constexpr int longestName = 360;

    ProfileCard(QUuid id, DockStore& store, IconCache& icons, QWidget* parent = nullptr);

    // The ten symbols offered, in order.
    static const QStringList& symbolChoices();
    // "7 items", or "7 items · linked to 2 desktop(s)"; the words never change with the counts.
    static QString detailLine(qsizetype itemCount, qsizetype desktopCount);

    QUuid id() const { return m_id; }
    bool isActive() const;
    // Re-reads the profile from the store.
    void refresh();

    QToolButton* symbolButton() const { return m_symbolButton; }
    QMenu* symbolMenu() const { return m_symbolMenu; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* profileMenu() const { return m_profileMenu; }
    QPushButton* switchButton() const { return m_switch; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* activeBadge() const { return m_badge; }
    QLabel* detailLabel() const { return m_detail; }
    // What the miniature shows.
    const DockSettings& previewSettings() const { return m_previewSettings; }
    const QStringList& previewAppPaths() const { return m_previewPaths; }

signals:
    void renameRequested(QUuid id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DockProfile> profile() const;
    void rebuildProfileMenu(const DockProfile& profile);

    QUuid m_id;
    DockStore& m_store;
    IconCache& m_icons;
    QToolButton* m_symbolButton = nullptr;
    QMenu* m_symbolMenu = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_detail = nullptr;
    QWidget* m_miniature = nullptr;
    QPushButton* m_switch = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_profileMenu = nullptr;
    DockSettings m_previewSettings;
    QStringList m_previewPaths;
    bool m_active = false;
    // What the symbol tile was last drawn and styled for.
    QString m_shownSymbol;
    std::optional<bool> m_styledActive;
};

} // namespace orvik
