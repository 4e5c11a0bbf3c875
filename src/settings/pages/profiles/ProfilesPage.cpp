/*
 * Builds the Profiles page and keeps its cards matched to the store's profiles. sync() runs on any
 * of five store signals. It collects profile ids in store order and hands them to the keyed list,
 * with a factory that makes and wires a card for a new id and an updater that calls refresh() on
 * an existing one. The new-profile and rename dialogs are each created on first use and then
 * reused; their line edits are kept so the typed name can be read when committing. Renaming takes
 * two steps: beginRename records the id in m_renaming, the dialog's accept runs commitRename, and
 * reject clears the id.
 */
#include "settings/pages/profiles/ProfilesPage.h"

#include "model/DockStore.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/pages/profiles/ProfileCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

// sync() re-applies this on each run, because the store's answer about spaces may change.
QString ProfilesPage::desktopSwitchSubtitle(bool spacesAvailable)
{
    return spacesAvailable
               ? QStringLiteral("While on a desktop, choose \"Link to This Desktop\" from a profile's menu")
               : QStringLiteral("Desktop info isn't available from this window manager");
}

// The context's store and icon cache are dereferenced here, so both must be set and must outlive
// the page.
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
    QLabel* intro = SettingsStyle::label(QStringLiteral("Each profile keeps its own apps, widgets and look. "
                                                        "You can switch from Orvik's icon in the panel "
                                                        "too."),
                                         12, QFont::Normal, SettingsStyle::secondary(), this);
    intro->setWordWrap(true);
    // Stretch 1 lets the intro take the spare width and wrap, while the button keeps its size.
    header->addWidget(intro, 1);
    auto* create = new SettingsButton(QStringLiteral("plus"), QStringLiteral("New Profile"),
                                      SettingsButton::Role::accent, this);
    create->setObjectName(QStringLiteral("ProfilesPage.newProfileButton"));
    connect(create, &QPushButton::clicked, this, &ProfilesPage::beginNewProfile);
    header->addWidget(create);
    column->addLayout(header);

    // The list must exist before sync() runs at the end of this constructor.
    m_cards = std::make_unique<KeyedWidgetList<QUuid, ProfileCard>>(column, 1);

    auto* switchCard = new SettingsCard(QStringLiteral("Switch by Desktop"),
                                        QStringLiteral("rectangle.3.group.fill"), nullptr, this);
    // The row reads and writes the setting only through these two lambdas, both going to the
    // store.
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

    // Every one of these signals leads to a full sync. Cards show item counts, and the active
    // card's miniature shows the store's live items and settings.
    for (auto signal :
         {&DockStore::profilesChanged, &DockStore::activeProfileIDChanged, &DockStore::itemsChanged,
          &DockStore::settingsChanged, &DockStore::autoSwitchProfilesBySpaceChanged})
        connect(&m_store, signal, this, &ProfilesPage::sync);
    // The first sync creates the initial cards.
    sync();
}

ProfilesPage::~ProfilesPage() = default;

void ProfilesPage::sync()
{
    // Ids are collected in store order, which is the order handed to the card list.
    QList<QUuid> ids;
    for (const DockProfile& profile : m_store.profiles())
        ids.append(profile.id);
    m_cards->sync(
        ids,
        [this](QUuid id) {
            // New cards are parented to the page, and their rename requests are routed to
            // beginRename.
            auto* card = new ProfileCard(id, m_store, m_icons, this);
            connect(card, &ProfileCard::renameRequested, this, &ProfilesPage::beginRename);
            return card;
        },
        [](ProfileCard* card, QUuid) { card->refresh(); });
    m_switchRow->refresh();
    // The subtitle label may be null, so it is checked before its text is updated.
    if (m_switchRow->subtitleLabel())
        m_switchRow->subtitleLabel()->setText(desktopSwitchSubtitle(m_store.spacesAvailable()));
}

void ProfilesPage::beginNewProfile()
{
    // m_newDialog is a QPointer, so it reads null again if the dialog is ever destroyed, and a
    // fresh one is built.
    if (!m_newDialog) {
        auto* dialog = new NameDialog(QStringLiteral("New profile"),
                                      QStringLiteral("ProfilesPage.newProfileDialog"), this);
        m_newName = dialog->field();
        SettingsButton* cancel =
            dialog->addButton(QStringLiteral("Cancel"), QStringLiteral("ProfilesPage.newCancelButton"),
                              SettingsButton::Role::plain);
        SettingsButton* empty =
            dialog->addButton(QStringLiteral("Start Empty"), QStringLiteral("ProfilesPage.startEmptyButton"),
                              SettingsButton::Role::plain);
        SettingsButton* copy = dialog->addButton(QStringLiteral("Copy Current Dock"),
                                                 QStringLiteral("ProfilesPage.copyCurrentDockButton"),
                                                 SettingsButton::Role::accent);
        connect(copy, &QPushButton::clicked, this, [this] {
            // The dialog is accepted before the profile is created. Accepting closes it but leaves
            // the field's text, which commitNewProfile still reads.
            m_newDialog->accept();
            commitNewProfile(true);
        });
        connect(empty, &QPushButton::clicked, this, [this] {
            m_newDialog->accept();
            commitNewProfile(false);
        });
        // Cancel only rejects; no profile is created.
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        m_newDialog = dialog;
    }
    // The proposed name counts existing profiles plus one; e.g. three profiles give "Profile 4".
    m_newDialog->openWith(QStringLiteral("Profile ") + QString::number(m_store.profiles().size() + 1));
}

void ProfilesPage::commitNewProfile(bool copyCurrentItems)
{
    // A missing field counts as an empty name, which then falls back to "Profile". A blank but
    // non-empty name is kept as typed.
    const QString typed = m_newName ? m_newName->text() : QString();
    m_store.createProfile(typed.isEmpty() ? QStringLiteral("Profile") : typed,
                          QString::fromLatin1(newProfileSymbol), copyCurrentItems);
}

void ProfilesPage::beginRename(QUuid id)
{
    QString name;
    bool found = false;
    // The current name is found to prefill the field. If the id is no longer in the store, no
    // dialog opens.
    for (const DockProfile& profile : m_store.profiles()) {
        if (profile.id == id) {
            name = profile.name;
            found = true;
        }
    }
    if (!found)
        return;
    if (!m_renameDialog) {
        auto* dialog = new NameDialog(QStringLiteral("Rename profile"),
                                      QStringLiteral("ProfilesPage.renameDialog"), this);
        m_renameText = dialog->field();
        dialog->addCancelAndSave(QStringLiteral("ProfilesPage.renameCancelButton"),
                                 QStringLiteral("ProfilesPage.renameSaveButton"));
        // The two outcomes are wired once, when the dialog is first built, and serve every later
        // rename.
        connect(dialog, &QDialog::accepted, this, &ProfilesPage::commitRename);
        connect(dialog, &QDialog::rejected, this, [this] { m_renaming.reset(); });
        m_renameDialog = dialog;
    }
    // Set before opening, so commitRename knows which profile the accepted text belongs to.
    m_renaming = id;
    m_renameDialog->openWith(name);
}

void ProfilesPage::commitRename()
{
    // The typed text goes to the store unchanged, with no trimming or fallback name.
    if (m_renaming)
        m_store.renameProfile(*m_renaming, m_renameText->text());
    // Cleared after each commit, so an accept without a preceding beginRename renames nothing.
    m_renaming.reset();
}

} // namespace orvik
