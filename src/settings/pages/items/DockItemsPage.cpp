/*
 * Builds the Dock settings page from top to bottom: a grid of six action tiles, a note for an
 * import that found nothing, a card listing the dock's items as ItemRow widgets in a
 * ReorderableColumn, and a card holding the running-apps toggle. Every edit goes to the shared
 * DockStore, either straight from a tile's lambda or after the app picker or a file panel. The
 * page never adds or removes rows itself: it waits for the store's itemsChanged, which syncRows
 * answers by matching rows to item ids. settingsChanged only makes the toggle read its value
 * again.
 */
#include "settings/pages/items/DockItemsPage.h"

#include "dock/stacks/DroppedFiles.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/FilePanels.h"
#include "settings/blocks/ActionTile.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/blocks/layouts/ReorderableColumn.h"
#include "settings/pages/items/AppPicker.h"
#include "settings/pages/items/ItemRow.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace orvik {

namespace {

// The platform's named colours in their dark-appearance values.
const QColor blue(10, 132, 255);
const QColor cyan(100, 210, 255);
const QColor gray(152, 152, 157);
const QColor teal(64, 200, 224);
const QColor indigo(94, 92, 230);
const QColor green(48, 209, 88);

// Title of the third tile, recomputed by syncRows so it follows the store after each change to the
// items.
QString trashTitle(bool hasTrash)
{
    return hasTrash ? QStringLiteral("Trash Added") : QStringLiteral("Trash");
}

} // namespace

DockItemsPage::DockItemsPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_store(*context.store)
    , m_list(new ReorderableColumn)
    , m_rows(m_list->rowsLayout())
{
    setObjectName(QStringLiteral("DockItemsPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);

    auto* tiles = new QGridLayout;
    tiles->setHorizontalSpacing(12);
    tiles->setVerticalSpacing(12);
    // The tile lambdas that only need the store capture this pointer rather than the page.
    DockStore* store = &m_store;
    const struct {
        QString title;
        QString symbol;
        QColor color;
        std::function<void()> action;
    } actions[] = {
        {QStringLiteral("Add App"), QStringLiteral("plus.app.fill"), blue, [this] { chooseApps(); }},
        {QStringLiteral("Folder Stack"), QStringLiteral("folder.fill.badge.plus"), cyan,
         [this] { chooseFolders(); }},
        {trashTitle(m_store.hasTrash()), QStringLiteral("trash.fill"), gray, [store] { store->addTrash(); }},
        {QStringLiteral("Spacer"), QStringLiteral("arrow.left.and.right"), teal,
         [store] { store->addSpacer(); }},
        {QStringLiteral("Separator"), QStringLiteral("line.diagonal"), indigo,
         [store] { store->addSeparator(); }},
        {QStringLiteral("Import from Dock"), QStringLiteral("square.and.arrow.down.fill"), green,
         [this] { importFromSystemDock(); }},
    };
    // Tiles fill a three-column grid row by row: index 4 gives row 4 / 3 = 1 and column 4 % 3 = 1,
    // so the six tiles make two rows of three.
    int index = 0;
    for (const auto& action : actions) {
        auto* tile = new ActionTile(action.title, action.symbol, action.color, this);
        tile->setObjectName(QStringLiteral("DockItemsPage.tile%1").arg(index));
        connect(tile, &ActionTile::clicked, this, action.action);
        tiles->addWidget(tile, index / 3, index % 3);
        m_tiles.append(tile);
        ++index;
    }
    // Equal stretch on all three columns gives the tiles equal widths whatever their titles.
    for (int column = 0; column < 3; ++column)
        tiles->setColumnStretch(column, 1);
    page->addLayout(tiles);

    // Shown only by importFromSystemDock when the store reports nothing imported, and hidden again
    // by the next syncRows.
    m_importNote = SettingsStyle::label(
        QStringLiteral(
            "Nothing to import: neither the desktop's own dock nor its favourite apps list any apps, "
            "so your dock stays as it is."),
        12, QFont::Normal, SettingsStyle::secondary(), this);
    m_importNote->setObjectName(QStringLiteral("DockItemsPage.importNote"));
    m_importNote->setWordWrap(true);
    m_importNote->hide();
    page->addWidget(m_importNote);

    auto* itemsCard =
        new SettingsCard(QStringLiteral("Items in Your Dock"), QStringLiteral("list.bullet"), nullptr, this);
    itemsCard->setObjectName(QStringLiteral("DockItemsPage.itemsCard"));
    // Shown instead of the list and the caption whenever the dock has no items.
    m_empty = SettingsStyle::label(QStringLiteral("Your dock is empty. Add something above."), 13,
                                   QFont::Normal, SettingsStyle::secondary(), itemsCard);
    m_empty->setObjectName(QStringLiteral("DockItemsPage.empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 20, 0, 20);
    itemsCard->addWidget(m_empty);
    m_list->setParent(itemsCard);
    m_list->setObjectName(QStringLiteral("DockItemsPage.itemList"));
    m_list->rowsLayout()->setContentsMargins(0, 4, 0, 4);
    m_list->rowsLayout()->setSpacing(6);
    // The stretch sits after any rows, so rows are laid out from the top of the column.
    m_list->rowsLayout()->addStretch(1);
    // A drag moves one row: its index is wrapped in a one-element set for the store's multi-item
    // move, and the rows are only rebuilt when the store reports the change.
    connect(m_list, &ReorderableColumn::moveRequested, this,
            [store](int from, int to) { store->moveItems(QSet<qsizetype>{from}, to); });
    itemsCard->addWidget(m_list);
    m_caption = SettingsStyle::label(
        QStringLiteral(
            "Drag rows to reorder, or drag right in the preview dock. Click an app's icon to give it a "
            "custom one. Use the resize button, or right-click any item in the dock, to change its width "
            "and height."),
        11, QFont::Normal, SettingsStyle::secondary(), itemsCard);
    m_caption->setObjectName(QStringLiteral("DockItemsPage.caption"));
    m_caption->setWordWrap(true);
    itemsCard->addWidget(m_caption);
    page->addWidget(itemsCard);

    auto* runningCard =
        new SettingsCard(QStringLiteral("Running Apps"), QStringLiteral("app.badge"), nullptr, this);
    // The getter reads the store each time refreshSettings calls refresh; the setter copies the
    // whole settings, changes one field and writes the copy back, leaving the other settings as
    // they were.
    m_runningApps = new ToggleRow(
        QStringLiteral("Show running apps that aren't pinned"),
        QStringLiteral("After a separator, just like the desktop's own dock"), QStringLiteral("app.dashed"),
        [store] { return store->settings().showRunningApps; },
        [store](bool on) {
            DockSettings settings = store->settings();
            settings.showRunningApps = on;
            store->setSettings(std::move(settings));
        },
        runningCard);
    m_runningApps->setObjectName(QStringLiteral("DockItemsPage.runningApps"));
    runningCard->addWidget(m_runningApps);
    page->addWidget(runningCard);
    page->addStretch(1);

    // Both connections are made before the first syncRows, so the page follows the store from the
    // moment it is built.
    connect(&m_store, &DockStore::itemsChanged, this, &DockItemsPage::syncRows);
    connect(&m_store, &DockStore::settingsChanged, this, &DockItemsPage::refreshSettings);
    // Builds the first rows by hand, since no itemsChanged has fired yet.
    syncRows();
}

QString DockItemsPage::applicationsFolder()
{
    return QStringLiteral("/usr/share/applications");
}

void DockItemsPage::chooseApps()
{
    // While a picker is still open (QPointer nulls once WA_DeleteOnClose deletes it), a second
    // click brings that picker forward instead of opening another.
    if (m_appPicker) {
        m_appPicker->raise();
        m_appPicker->activateWindow();
        return;
    }
    // Paths of the apps already in the dock, handed to the picker.
    QSet<QString> pinned;
    for (const DockItem& item : m_store.items()) {
        if (const auto* app = item.kind.asApp())
            pinned.insert(app->path);
    }
    // The context's catalog is used when one is given, otherwise the shared one.
    platform::AppCatalog& catalog =
        m_context.appCatalog ? *m_context.appCatalog : platform::AppCatalog::shared();
    auto* picker = new AppPicker(catalog, *m_context.icons, pinned, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    DockStore* store = &m_store;
    connect(picker, &AppPicker::appsChosen, this, [store](const QList<QUrl>& apps) { store->addApps(apps); });
    // The file panel opens once the picker has gone.
    connect(picker, &AppPicker::otherRequested, this, &DockItemsPage::chooseAppFiles, Qt::QueuedConnection);
    m_appPicker = picker;
    // Window-modal without a loop of its own: the page goes on following the store meanwhile.
    picker->open();
}

void DockItemsPage::chooseAppFiles()
{
    // The panel runs a nested loop in which this page may go; only what is taken here is used
    // after it.
    DockStore* store = &m_store;
    platform::AppCatalog& catalog =
        m_context.appCatalog ? *m_context.appCatalog : platform::AppCatalog::shared();
    // Copied out of the context before the panel opens, because the page may be gone by the time
    // the panel returns.
    const DroppedFiles::Refusal refused = m_context.refuseLaunchers;
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Choose Apps to Add");
    request.prompt = QStringLiteral("Add to Dock");
    request.nameFilters = {QStringLiteral("Applications (*.desktop)")};
    request.allowsMultiple = true;
    request.directory = applicationsFolder();
    const QList<QUrl> chosen = m_context.filePanels->open(request);
    // An empty list means the panel was cancelled or nothing was chosen, and the dock is left as
    // it is.
    if (chosen.isEmpty())
        return;
    // Pinned by the rule of a drop: a launcher that a tap would not start is not pinned either.
    DroppedFiles::addToDock(*store, DroppedFiles::apps(chosen), std::nullopt, catalog.applicationFolders(),
                            refused);
}

void DockItemsPage::importFromSystemDock()
{
    // The note shows only when the store says nothing was imported; a successful import hides it.
    const bool imported = m_store.importFromSystemDock();
    m_importNote->setVisible(!imported);
}

void DockItemsPage::chooseFolders()
{
    DockStore* store = &m_store;
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Choose Folders to Add");
    request.prompt = QStringLiteral("Add to Dock");
    request.allowsMultiple = true;
    // Directories only, several at once, starting from the home folder.
    request.choosesDirectories = true;
    request.directory = QDir::homePath();
    const QList<QUrl> chosen = m_context.filePanels->open(request);
    if (!chosen.isEmpty())
        store->addFolders(chosen);
}

void DockItemsPage::syncRows()
{
    QList<QUuid> ids;
    // Ids in store order; the keyed list puts its rows in this order.
    const QList<DockItem>& items = m_store.items();
    ids.reserve(items.size());
    for (const DockItem& item : items)
        ids.append(item.id);
    // The first lambda builds a row for an id that has none yet, the second hands an existing row
    // its item's new state, so an untouched row keeps its widgets, open popover and slider drag.
    // Both look the id up in the store, where it is present because the ids were just read from
    // it.
    m_rows.sync(
        ids,
        [this](const QUuid& id) {
            auto* row = new ItemRow(m_context, *m_store.item(id), m_list);
            // Row height plus the 6 px spacing set on the rows layout equals rowPitch, 46.
            row->setFixedHeight(rowPitch - 6);
            return row;
        },
        [this](ItemRow* row, const QUuid& id) { row->setItem(*m_store.item(id)); });
    const bool empty = items.isEmpty();
    // Whatever changed the dock, the note about an import that found nothing is old news.
    m_importNote->hide();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    m_caption->setVisible(!empty);
    // listHeight gives count * 46 + 8, so three rows make a list 146 px high, and an empty dock
    // makes it 8 px while it is hidden.
    m_list->setFixedHeight(listHeight(static_cast<int>(items.size())));
    // Tile 2 is the Trash tile from the actions table.
    m_tiles.at(2)->setText(trashTitle(m_store.hasTrash()));
}

void DockItemsPage::refreshSettings()
{
    // ToggleRow reads showRunningApps again through the getter given in the constructor.
    m_runningApps->refresh();
}

} // namespace orvik
