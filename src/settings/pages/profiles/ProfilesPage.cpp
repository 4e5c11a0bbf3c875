#include "settings/pages/profiles/ProfilesPage.h"

#include "model/DockStore.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/pages/profiles/ProfileCard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

// A small window-modal dialog with a titled name field and the given buttons; opened with
// open(), so no nested event loop runs while it is up.
QDialog* nameDialog(QWidget* parent, const QString& title, const QString& objectName, QLineEdit*& field)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(SettingsStyle::label(title, 13, QFont::DemiBold, SettingsStyle::primary(), dialog));
    field = new QLineEdit(dialog);
    field->setObjectName(objectName + QStringLiteral(".name"));
    field->setPlaceholderText(QStringLiteral("Name"));
    layout->addWidget(field);
    return dialog;
}

QPushButton* dialogButton(QDialog* dialog, const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString ProfilesPage::desktopSwitchSubtitle(bool spacesAvailable)
{
    return spacesAvailable
               ? QStringLiteral("While on a desktop, choose \"Link to This Desktop\" from a profile's menu")
               : QStringLiteral("Desktop info isn't available on this version of macOS");
}

ProfilesPage::ProfilesPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_icons(*context.icons)
{
    setObjectName(QStringLiteral("ProfilesPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    QLabel* intro = SettingsStyle::label(
        QStringLiteral(
            "Each profile keeps its own apps, widgets and look. You can switch from the menu bar too."),
        12, QFont::Normal, SettingsStyle::secondary(), this);
    intro->setWordWrap(true);
    header->addWidget(intro, 1);
    auto* create = new QPushButton(platform::Symbols::icon(QStringLiteral("plus"), Qt::black),
                                   QStringLiteral("New Profile"), this);
    create->setObjectName(QStringLiteral("ProfilesPage.newProfileButton"));
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &ProfilesPage::beginNewProfile);
    header->addWidget(create);
    column->addLayout(header);

    m_cards = std::make_unique<KeyedWidgetList<QUuid, ProfileCard>>(column, 1);

    auto* switchCard = new SettingsCard(QStringLiteral("Switch by Desktop"),
                                        QStringLiteral("rectangle.3.group.fill"), nullptr, this);
    m_switchRow = new ToggleRow(
        QStringLiteral("Change profile when the desktop changes"),
        desktopSwitchSubtitle(m_store.spacesAvailable()), QStringLiteral("arrow.triangle.swap"),
        [this] { return m_store.autoSwitchProfilesBySpace(); },
        [this](bool on) { m_store.setAutoSwitchProfilesBySpace(on); }, switchCard);
    m_switchRow->setObjectName(QStringLiteral("ProfilesPage.desktopSwitchRow"));
    switchCard->addWidget(m_switchRow);
    column->addWidget(switchCard);

    // Extra height stays below the content.
    column->addStretch(1);

    for (auto signal :
         {&DockStore::profilesChanged, &DockStore::activeProfileIDChanged, &DockStore::itemsChanged,
          &DockStore::settingsChanged, &DockStore::autoSwitchProfilesBySpaceChanged})
        connect(&m_store, signal, this, &ProfilesPage::sync);
    sync();
}

ProfilesPage::~ProfilesPage() = default;

void ProfilesPage::sync()
{
    QList<QUuid> ids;
    for (const DockProfile& profile : m_store.profiles())
        ids.append(profile.id);
    m_cards->sync(
        ids,
        [this](QUuid id) {
            auto* card = new ProfileCard(id, m_store, m_icons, this);
            connect(card, &ProfileCard::renameRequested, this, &ProfilesPage::beginRename);
            return card;
        },
        [](ProfileCard* card, QUuid) { card->refresh(); });
    m_switchRow->refresh();
    if (m_switchRow->subtitleLabel())
        m_switchRow->subtitleLabel()->setText(desktopSwitchSubtitle(m_store.spacesAvailable()));
}

void ProfilesPage::beginNewProfile()
{
    if (!m_newDialog) {
        m_newDialog = nameDialog(this, QStringLiteral("New profile"),
                                 QStringLiteral("ProfilesPage.newProfileDialog"), m_newName);
        auto* buttons = new QHBoxLayout;
        QPushButton* copy = dialogButton(m_newDialog, QStringLiteral("Copy Current Dock"),
                                         QStringLiteral("ProfilesPage.copyCurrentDockButton"));
        QPushButton* empty = dialogButton(m_newDialog, QStringLiteral("Start Empty"),
                                          QStringLiteral("ProfilesPage.startEmptyButton"));
        QPushButton* cancel = dialogButton(m_newDialog, QStringLiteral("Cancel"),
                                           QStringLiteral("ProfilesPage.newCancelButton"));
        buttons->addWidget(copy);
        buttons->addWidget(empty);
        buttons->addWidget(cancel);
        static_cast<QVBoxLayout*>(m_newDialog->layout())->addLayout(buttons);
        connect(copy, &QPushButton::clicked, this, [this] {
            m_newDialog->accept();
            commitNewProfile(true);
        });
        connect(empty, &QPushButton::clicked, this, [this] {
            m_newDialog->accept();
            commitNewProfile(false);
        });
        connect(cancel, &QPushButton::clicked, m_newDialog, &QDialog::reject);
    }
    m_newName->setText(QStringLiteral("Profile ") + QString::number(m_store.profiles().size() + 1));
    m_newName->selectAll();
    m_newDialog->open();
}

void ProfilesPage::commitNewProfile(bool copyCurrentItems)
{
    const QString typed = m_newName ? m_newName->text() : QString();
    m_store.createProfile(typed.isEmpty() ? QStringLiteral("Profile") : typed,
                          QString::fromLatin1(newProfileSymbol), copyCurrentItems);
}

void ProfilesPage::beginRename(QUuid id)
{
    QString name;
    bool found = false;
    for (const DockProfile& profile : m_store.profiles()) {
        if (profile.id == id) {
            name = profile.name;
            found = true;
        }
    }
    if (!found)
        return;
    if (!m_renameDialog) {
        m_renameDialog = nameDialog(this, QStringLiteral("Rename profile"),
                                    QStringLiteral("ProfilesPage.renameDialog"), m_renameText);
        auto* buttons = new QDialogButtonBox(m_renameDialog);
        QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
        save->setObjectName(QStringLiteral("ProfilesPage.renameSaveButton"));
        QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("ProfilesPage.renameCancelButton"));
        m_renameDialog->layout()->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, m_renameDialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, m_renameDialog, &QDialog::reject);
        connect(m_renameDialog, &QDialog::accepted, this, &ProfilesPage::commitRename);
        connect(m_renameDialog, &QDialog::rejected, this, [this] { m_renaming.reset(); });
    }
    m_renameText->setText(name);
    m_renameText->selectAll();
    m_renaming = id;
    m_renameDialog->open();
}

void ProfilesPage::commitRename()
{
    if (m_renaming)
        m_store.renameProfile(*m_renaming, m_renameText->text());
    m_renaming.reset();
}

} // namespace orvik
