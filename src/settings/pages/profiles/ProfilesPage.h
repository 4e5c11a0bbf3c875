#pragma once

#include "settings/blocks/layouts/KeyedWidgetList.h"
#include "settings/blocks/NameDialog.h"
#include "settings/pages/profiles/ProfileCard.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orvik {

class DockStore;
class IconCache;
class ToggleRow;
struct SettingsContext;

// The "Profiles" page: a card per profile (switch, rename, re-symbol, link to the current
// desktop, unlink, delete), "New Profile", and the switch that changes profile with the desktop.
class ProfilesPage : public QWidget {
    Q_OBJECT
public:
    explicit ProfilesPage(const SettingsContext& context, QWidget* parent = nullptr);
    ~ProfilesPage() override;

    static constexpr char newProfileSymbol[] = "sparkles";
    static QString desktopSwitchSubtitle(bool spacesAvailable);

    // Opens the "New profile" dialog with "Profile " and the number of profiles plus one.
    void beginNewProfile();
    // Creates the profile named in the dialog ("Profile" when the field is empty).
    void commitNewProfile(bool copyCurrentItems);
    void beginRename(QUuid id);
    void commitRename();

    QList<ProfileCard*> cards() const { return m_cards->widgets(); }
    ProfileCard* card(QUuid id) const { return m_cards->widget(id); }
    QDialog* newProfileDialog() const { return m_newDialog; }
    QLineEdit* newNameField() const { return m_newName; }
    QDialog* renameDialog() const { return m_renameDialog; }
    QLineEdit* renameField() const { return m_renameText; }
    ToggleRow* desktopSwitchRow() const { return m_switchRow; }

private:
    void sync();

    DockStore& m_store;
    IconCache& m_icons;
    std::unique_ptr<KeyedWidgetList<QUuid, ProfileCard>> m_cards;
    ToggleRow* m_switchRow = nullptr;
    QPointer<NameDialog> m_newDialog;
    QLineEdit* m_newName = nullptr;
    QPointer<NameDialog> m_renameDialog;
    QLineEdit* m_renameText = nullptr;
    std::optional<QUuid> m_renaming;
};

} // namespace orvik
