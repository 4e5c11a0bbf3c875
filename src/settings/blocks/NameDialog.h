#pragma once

#include "settings/blocks/SettingsButton.h"

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLineEdit;

namespace orvik {

// A small dialog that asks for a name ("Name your theme", "New profile", "Rename profile"):
// its title as the window's title and as a heading, a name field and a row of buttons the
// page adds. Wide enough for its whole title, in the window's dark look.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 380;

    // `objectName` names the dialog; its field is `objectName` + ".name".
    NameDialog(const QString& title, const QString& objectName, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    // Adds a button at the end of the button row (an accent one is the dialog's default).
    SettingsButton* addButton(const QString& text, const QString& objectName, SettingsButton::Role role);
    // Adds "Cancel", which rejects the dialog, and "Save", which accepts it (its default), named
    // `cancelName` and `saveName`.
    void addCancelAndSave(const QString& cancelName, const QString& saveName);

    // Fills the field with `text`, selected, and opens the dialog (window-modal, no nested loop).
    void openWith(const QString& text);

private:
    QLineEdit* m_field = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace orvik
