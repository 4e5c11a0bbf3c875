/*
 * Builds a folder stack's popover. The header holds the folder's icon, its elided name, a sort
 * menu and an "Open in Files" button; below it, a stacked body shows nothing until the folder's
 * listing in the current sort has been read, then an empty card or a scrolling grid sized in rows
 * of five. Listings come from the shared folder cache, keyed by path and sort: refresh reads the
 * cache and asks for a listing when none is held, and the cache's contentsChanged signal calls
 * refresh again once it is read. Choosing a sort only writes it to the dock store; m_sort changes
 * only when the store's itemsChanged reports this item's new sort.
 */
#include "dock/stacks/StackView.h"

#include "dock/icons/IconCache.h"
#include "dock/stacks/FileDrag.h"
#include "dock/stacks/FileGridView.h"
#include "dock/stacks/PopoverParts.h"
#include "model/DockStore.h"
#include "painting/TextLines.h"
#include "painting/UIPalette.h"
#include "platform/OutsideText.h"
#include "platform/linux/themes/Symbols.h"
#include "system/FolderCache.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvik {

namespace {

// The order in which the sort menu lists its three entries.
constexpr std::array<StackSort, 3> sortOrder = {StackSort::dateAdded, StackSort::name, StackSort::kind};

// The folder's name as a file manager shows it.
QString displayName(const QString& path)
{
    // Bidirectional control characters are removed before display. For a root path such as "/",
    // dirName is empty, so the whole path is shown instead.
    const QString name = platform::withoutBidiControls(QDir(path).dirName());
    return name.isEmpty() ? platform::withoutBidiControls(path) : name;
}

} // namespace

StackView::Services StackView::sharedServices()
{
    // Gathers the process-wide shared instances; any Services value with some members left null is
    // also accepted, as the checks below show.
    Services services;
    services.store = &DockStore::shared();
    services.folders = &FolderCache::shared();
    services.icons = &IconCache::shared();
    services.actions = FileActions::shared();
    return services;
}

QString StackView::sortTitle(StackSort sort)
{
    switch (sort) {
    case StackSort::dateAdded:
        return QStringLiteral("Date Added");
    case StackSort::name:
        return QStringLiteral("Name");
    case StackSort::kind:
        return QStringLiteral("Kind");
    }
    // Reached only for a value outside the three cases, and gives an empty title.
    return {};
}

int StackView::gridHeight(int count)
{
    // Rounds up to whole rows of five. For example, 7 files give 2 rows and a height of 2 × 104 +
    // 24 = 232, capped at maxGridHeight.
    const int rows = (count + 4) / 5;
    return std::min(rows * 104 + 24, maxGridHeight);
}

StackView::StackView(QString path, StackSort sort, std::optional<QUuid> itemID, std::function<void()> dismiss,
                     Services services, QWidget* parent)
    : QWidget(parent)
    , m_path(std::move(path))
    , m_sort(sort)
    , m_itemID(itemID)
    , m_dismiss(std::move(dismiss))
    , m_services(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    if (m_services.icons) {
        const qreal ratio = devicePixelRatioF();
        // Takes the cache bucket for the device-pixel size, then scales the icon to exactly 20 px
        // at that ratio: at ratio 2 it becomes 40 × 40 pixels, drawn at 20 × 20 once the ratio is
        // set.
        QPixmap pixmap = m_services.icons->pixmap(m_path, IconCache::bucketSide(static_cast<int>(20 * ratio)))
                             .scaled(QSize(20, 20) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
    }
    header->addWidget(icon);
    m_name = PopoverParts::label(QString(), PopoverParts::font(14, QFont::DemiBold));
    header->addWidget(m_name);
    header->addStretch(1);

    m_sortButton = new QToolButton;
    m_sortButton->setIcon(
        platform::Symbols::icon(QStringLiteral("arrow.up.arrow.down"), UIPalette::accent()));
    m_sortButton->setAutoRaise(true);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolTip(QStringLiteral("Sort By"));
    // Hides the drop-down arrow that a button with an instant popup would otherwise draw.
    m_sortButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_sortMenu = new QMenu(m_sortButton);
    // The current sort shows a check mark beside its title and the others their title alone:
    // checkable actions would get radio bullets or empty boxes from the styles.
    for (const StackSort each : sortOrder) {
        QAction* action = m_sortMenu->addAction(sortTitle(each));
        // The sort is stored as an int in the action's data, so updateSortMenu can match each
        // action against m_sort.
        action->setData(static_cast<int>(each));
        // Goes through chooseSort, which writes the sort to the store, rather than refreshing
        // directly.
        connect(action, &QAction::triggered, this, [this, each] { chooseSort(each); });
    }
    // In the colour of the menu's text, which follows the desktop's palette.
    connect(m_sortMenu, &QMenu::aboutToShow, this, &StackView::updateSortMenu);
    m_sortButton->setMenu(m_sortMenu);
    header->addWidget(m_sortButton);
    // A folder's name of any length leaves the popover as wide as its grid: beside the icon and
    // the sort button, with the header's margins and gaps.
    const int gap = std::max(header->spacing(), 0);
    // The name gets the grid's width less the header's margins, the icon, the sort button and
    // three gaps; a longer name is elided to fit.
    setElidedText(*m_name, displayName(m_path),
                  scrollWidth - header->contentsMargins().left() - header->contentsMargins().right() -
                      icon->width() - m_sortButton->sizeHint().width() - 3 * gap);

    auto* open = new QPushButton(platform::Symbols::icon(QStringLiteral("arrow.up.forward.app"), Qt::white),
                                 QStringLiteral("Open in Files"));
    open->setFont(PopoverParts::font(12));
    open->setIconSize(QSize(12, 12));
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_services.actions.open)
            m_services.actions.open(QUrl::fromLocalFile(m_path));
        if (m_dismiss)
            m_dismiss();
    });
    m_openButton = open;
    header->addWidget(open);
    layout->addLayout(header);

    layout->addWidget(PopoverParts::divider());

    // Body: the empty text or the grid.
    m_body = new QStackedWidget;
    m_empty = new QWidget;
    // The empty card is a fixed 460 × 160.
    m_empty->setFixedSize(460, 160);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    auto* emptySymbol = new QLabel;
    emptySymbol->setAlignment(Qt::AlignCenter);
    const qreal ratio = devicePixelRatioF();
    emptySymbol->setPixmap(
        platform::Symbols::pixmap(QStringLiteral("folder"), 28, PopoverParts::secondaryText(), ratio));
    emptyLayout->addWidget(emptySymbol);
    QLabel* emptyLabel =
        PopoverParts::label(emptyText, PopoverParts::font(12), PopoverParts::secondaryText());
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyLabel);
    emptyLayout->addStretch(1);
    m_body->addWidget(m_empty);

    // Before the folder's first listing is read: nothing, rather than the empty state.
    m_unread = new QWidget;
    // The same size as the empty card, so the popover does not change size when the first listing
    // turns out to be empty.
    m_unread->setFixedSize(m_empty->size());
    m_body->addWidget(m_unread);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid = new FileGridView(FileGridView::stackStyle(), *m_services.icons);
    m_grid->setAutoFillBackground(false);
    m_scroll->setWidget(m_grid);
    m_scroll->setFixedWidth(scrollWidth);
    m_body->addWidget(m_scroll);
    // The body starts in the unread state; the refresh at the end of the constructor replaces it
    // at once if the cache already holds the listing.
    m_body->setCurrentWidget(m_unread);
    m_body->setFixedSize(m_unread->size());
    layout->addWidget(m_body);

    connect(m_grid, &FileGridView::clicked, this, &StackView::openEntry);
    connect(m_grid, &FileGridView::contextMenuRequested, this, &StackView::showContextMenu);
    m_grid->setDragStarter([this](const QList<QUrl>& urls) { dragOut(urls); });

    // The cache and the store are optional. Without a folder cache, refresh shows an empty listing
    // at once.
    if (m_services.folders)
        connect(m_services.folders, &FolderCache::contentsChanged, this, &StackView::refresh);
    if (m_services.store)
        connect(m_services.store, &DockStore::itemsChanged, this, &StackView::itemsChanged);
    // Marks the initial sort in the menu before the menu is first shown.
    updateSortMenu();
    refresh();
}

QList<QUrl> StackView::entries() const
{
    return m_grid->entries();
}

bool StackView::isEmptyShown() const
{
    return m_body->currentWidget() == m_empty;
}

bool StackView::isUnreadShown() const
{
    return m_body->currentWidget() == m_unread;
}

void StackView::refresh()
{
    QList<QUrl> listing;
    if (m_services.folders) {
        const FolderCache::Contents& contents = m_services.folders->contents();
        // The key combines the path and the sort, so each sort of a folder is a separate listing
        // in the cache.
        const auto held = contents.constFind(FolderCache::key(m_path, m_sort));
        if (held == contents.cend()) {
            // Being read (in a new sort, say): what is shown stays until the listing comes, so
            // the card neither flashes the empty state nor jumps.
            m_services.folders->listing(m_path, m_sort);
            return;
        }
        listing = *held;
    }
    m_grid->setEntries(listing);
    const int count = static_cast<int>(listing.size());
    m_body->setCurrentWidget(count == 0 ? m_empty : static_cast<QWidget*>(m_scroll));
    if (count > 0) {
        m_scroll->setFixedHeight(gridHeight(count));
        // Unlike the shelf, the body has no hint line, so its height equals the grid's height.
        m_body->setFixedSize(scrollWidth, gridHeight(count));
    } else {
        m_body->setFixedSize(m_empty->size());
    }
    adjustSize();
}

void StackView::itemsChanged()
{
    // A stack with no item, or with no store, ignores store changes.
    if (!m_itemID || !m_services.store)
        return;
    const std::optional<DockItem> item = m_services.store->item(*m_itemID);
    if (!item)
        return;
    const auto* folder = item->kind.asFolder();
    // Only a change to this item's sort acts here, so other edits to the dock's items neither
    // re-sort nor re-list the stack.
    if (!folder || folder->sort == m_sort)
        return;
    m_sort = folder->sort;
    updateSortMenu();
    refresh();
}

void StackView::updateSortMenu()
{
    // The check mark's colour is read from the menu's palette each time the menu is about to show.
    const QIcon mark =
        platform::Symbols::icon(QStringLiteral("checkmark"), m_sortMenu->palette().color(QPalette::Text));
    for (QAction* action : m_sortMenu->actions())
        action->setIcon(action->data().toInt() == static_cast<int>(m_sort) ? mark : QIcon());
}

void StackView::chooseSort(StackSort sort)
{
    // A stack without an item (nothing to remember the sort in) keeps its order.
    if (m_itemID && m_services.store)
        m_services.store->setFolderSort(*m_itemID, sort);
    updateSortMenu();
}

void StackView::openEntry(const QUrl& url)
{
    // Both the open action and the dismiss callback are optional.
    if (m_services.actions.open)
        m_services.actions.open(url);
    if (m_dismiss)
        m_dismiss();
}

QMenu* StackView::makeContextMenu(const QUrl& url)
{
    // Unlike the shelf's menu, "Show in Files" here also dismisses the popover.
    return PopoverParts::fileMenu(
        this, [this, url] { openEntry(url); },
        [this, url] {
            if (m_services.actions.showInFileManager)
                m_services.actions.showInFileManager({url});
            if (m_dismiss)
                m_dismiss();
        },
        QStringLiteral("Move to Trash"),
        [this, url] {
            // The popover stays open; the grid follows the cache once the folder is listed again,
            // after the move, which runs on a worker.
            if (m_services.actions.moveToTrash)
                m_services.actions.moveToTrash({url}, [folders = QPointer<FolderCache>(m_services.folders),
                                                       path = m_path, sort = m_sort] {
                    // Reloading the same path and sort makes the cache emit contentsChanged, which
                    // updates the grid if this view still exists.
                    if (folders)
                        folders->reload(path, sort);
                });
        });
}

void StackView::showContextMenu(const QUrl& url, const QPoint& globalPos)
{
    makeContextMenu(url)->popup(globalPos);
}

void StackView::dragOut(const QList<QUrl>& urls)
{
    // Without an icon cache, no drag is started.
    if (!m_services.icons)
        return;
    // The returned drop action is not used; unlike the shelf, the stack changes nothing when a
    // drag ends.
    FileDrag::exec(m_grid, urls, FileDrag::Origin::stack, *m_services.icons);
}

} // namespace orvik
