/*
 * Builds a name-entry dialog in the settings window's dark look: a heading, a length-limited line
 * edit and an empty button row. Callers fill the row with addButton or addCancelAndSave, then show
 * the dialog with openWith. Each child's object name is built from the dialog's own. openWith
 * refills and reselects the field on every call, so one dialog can be opened again.
 */
#include "settings/blocks/NameDialog.h"

#include "platform/OutsideText.h"
#include "settings/blocks/SettingsStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

NameDialog::NameDialog(const QString& title, const QString& objectName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setPalette(SettingsStyle::darkPalette());
    setFont(SettingsStyle::font(SettingsStyle::readableTextSize));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    QLabel* heading = SettingsStyle::label(title, 15, QFont::DemiBold, SettingsStyle::primary(), this);
    heading->setObjectName(objectName + QStringLiteral(".title"));
    column->addWidget(heading);
    m_field = new QLineEdit(this);
    m_field->setObjectName(objectName + QStringLiteral(".name"));
    m_field->setPlaceholderText(QStringLiteral("Name"));
    // Caps typed or pasted input at platform::outsideTextLimit characters.
    m_field->setMaxLength(int(platform::outsideTextLimit));
    m_field->setMinimumHeight(28);
    column->addWidget(m_field);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    // The leading stretch pushes every button added later to the right end of the row.
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);
    // The window manager shows the title whole only when the window is wide enough for it.
    const int titleWidth = QFontMetrics(heading->font()).horizontalAdvance(title) + 160;
    // Example: a title 250 px wide needs 410, which beats minimumWidth's 380; a title 150 px wide
    // needs 310, so the dialog keeps 380.
    setMinimumWidth(std::max(minimumWidth, titleWidth));
}

SettingsButton* NameDialog::addButton(const QString& text, const QString& objectName,
                                      SettingsButton::Role role)
{
    auto* button = new SettingsButton(text, role, this);
    button->setObjectName(objectName);
    // Only accent buttons become the default, so Enter in the field presses Save rather than
    // Cancel.
    if (role == SettingsButton::Role::accent)
        button->setDefault(true);
    m_buttons->addWidget(button);
    return button;
}

void NameDialog::addCancelAndSave(const QString& cancelName, const QString& saveName)
{
    // Cancel is added first, so it sits left of Save in the row.
    SettingsButton* cancel = addButton(QStringLiteral("Cancel"), cancelName, SettingsButton::Role::plain);
    SettingsButton* save = addButton(QStringLiteral("Save"), saveName, SettingsButton::Role::accent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

void NameDialog::openWith(const QString& text)
{
    m_field->setText(text);
    // With the prefilled text all selected, the first keystroke replaces it.
    m_field->selectAll();
    m_field->setFocus();
    // open() returns at once; the answer arrives later through QDialog's accepted, rejected or
    // finished signals.
    open();
}

} // namespace orvik
