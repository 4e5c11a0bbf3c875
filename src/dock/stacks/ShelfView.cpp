/*
 * Builds the shelf panel and keeps it in step with the shelf store. Each change to the store's
 * items or availability, each selection toggle and the Clear button all go through refresh.
 * Refresh trims the selection to files still on the shelf, updates the header, grid, hint and
 * handle, asks once per file for a preview, and resizes the body. A stacked widget switches
 * between a fixed-size empty card and the scrolling grid with its hint line. Drags from the grid
 * and from the header handle both go through one ShelfDragSource, whose end handling may take
 * files off the store.
 */
#include "dock/stacks/ShelfView.h"

#include "dock/icons/IconCache.h"
#include "dock/stacks/FileGridView.h"
#include "dock/stacks/FileThumbnails.h"
#include "dock/stacks/PopoverParts.h"
#include "dock/stacks/ShelfDragHandle.h"
#include "model/DockStore.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "widgets/ShelfStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

ShelfView::Services ShelfView::sharedServices()
{
    // Gathers the process-wide shared instances; the constructor accepts any other Services value
    // just as well.
    Services services;
    services.shelf = &ShelfStore::shared();
    services.store = &DockStore::shared();
    services.icons = &IconCache::shared();
    services.actions = FileActions::shared();
    return services;
}

int ShelfView::gridHeight(int count)
{
    // Rounds up to whole rows of four. For example, 5 files give 2 rows and a height of 2 × 116 +
    // 24 = 256; 13 files give 4 rows and 488, which is capped at maxGridHeight.
    const int rows = (count + 3) / 4;
    return std::min(rows * 116 + 24, maxGridHeight);
}

QString ShelfView::hint(qsizetype selected)
{
    // With nothing selected, the idle hint shows; otherwise the hint gives the count, such as "2
    // selected · …".
    if (selected == 0)
        return idleHint;
    return QStringLiteral("%1 selected · drag them out together with the handle above").arg(selected);
}

ShelfView::ShelfView(std::function<void()> close, Services services, QWidget* parent)
    : QWidget(parent)
    , m_close(std::move(close))
    , m_services(std::move(services))
{
    DockStore* store = m_services.store;
    // The drag source reads the setting only when a drag ends. Without a store the value is true,
    // so a drag that a receiver takes always removes its files from the shelf.
    m_dragSource = std::make_unique<ShelfDragSource>(*m_services.shelf, *m_services.icons, [store] {
        return store ? store->settings().shelfRemoveAfterDrag : true;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setPixmap(platform::Symbols::pixmap(QStringLiteral("tray.full.fill"), 16, UIPalette::accent(),
                                                devicePixelRatioF()));
    header->addWidget(symbol);
    header->addWidget(
        PopoverParts::label(QStringLiteral("File Shelf"), PopoverParts::font(14, QFont::DemiBold)));
    // The count label starts empty; refresh fills it with the number of files on the shelf.
    m_count = PopoverParts::label(QString(), PopoverParts::font(11, QFont::DemiBold),
                                  PopoverParts::secondaryText());
    header->addWidget(m_count);
    header->addStretch(1);
    m_handle = new ShelfDragHandle;
    // The layout makes the handle a child of this panel, so the `this` captured here lives as long
    // as the handle does.
    m_handle->setDragStarter([this](const QList<QUrl>& urls) { dragOut(urls); });
    header->addWidget(m_handle);
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setFont(PopoverParts::font(11));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // The refresh that follows updates the panel at once, whether or not the store also
        // signals the change.
        m_services.shelf->clear();
        m_selection.clear();
        refresh();
    });
    header->addWidget(m_clear);
    layout->addLayout(header);
    layout->addWidget(PopoverParts::divider());

    m_body = new QStackedWidget;
    m_empty = new QWidget;
    // 420 px wide, the same as scrollWidth, so the popover keeps its width when it switches
    // between the empty card and the grid.
    m_empty->setFixedSize(420, 180);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    auto* emptySymbol = new QLabel;
    emptySymbol->setAlignment(Qt::AlignCenter);
    emptySymbol->setPixmap(platform::Symbols::pixmap(QStringLiteral("tray.and.arrow.down"), 30,
                                                     PopoverParts::secondaryText(), devicePixelRatioF()));
    emptyLayout->addWidget(emptySymbol);
    QLabel* title = PopoverParts::label(emptyTitle, PopoverParts::font(12, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(title);
    QLabel* detail = PopoverParts::label(emptyDetail, PopoverParts::font(11), PopoverParts::secondaryText());
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    emptyLayout->addWidget(detail);
    emptyLayout->addStretch(1);
    m_body->addWidget(m_empty);

    m_filled = new QWidget;
    auto* filledLayout = new QVBoxLayout(m_filled);
    filledLayout->setContentsMargins(0, 0, 0, 0);
    filledLayout->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Turning off the fill leaves the card's own background visible behind the grid.
    m_scroll->viewport()->setAutoFillBackground(false);
    // A fixed width keeps the grid laid out for 420 px, with the horizontal scroll bar always off.
    m_scroll->setFixedWidth(scrollWidth);
    m_grid = new FileGridView(FileGridView::shelfStyle(), *m_services.icons);
    m_grid->setAutoFillBackground(false);
    m_scroll->setWidget(m_grid);
    filledLayout->addWidget(m_scroll);
    filledLayout->addWidget(PopoverParts::divider());
    m_hint = PopoverParts::label(idleHint, PopoverParts::font(11), PopoverParts::secondaryText());
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setContentsMargins(8, 8, 8, 8);
    filledLayout->addWidget(m_hint);
    m_body->addWidget(m_filled);
    layout->addWidget(m_body);

    // On the shelf, a single click toggles the selection; opening needs a double click.
    connect(m_grid, &FileGridView::clicked, this, &ShelfView::toggle);
    connect(m_grid, &FileGridView::doubleClicked, this, &ShelfView::open);
    // The panel updates after a removal through the itemsChanged connection below, and that
    // refresh also drops the file from the selection.
    connect(m_grid, &FileGridView::removeClicked, this,
            [this](const QUrl& url) { m_services.shelf->remove(url); });
    connect(m_grid, &FileGridView::contextMenuRequested, this,
            [this](const QUrl& url, const QPoint& globalPos) { makeContextMenu(url)->popup(globalPos); });
    // Drags from the grid and from the header handle run through the same dragOut.
    m_grid->setDragStarter([this](const QList<QUrl>& urls) { dragOut(urls); });
    connect(m_services.shelf, &ShelfStore::itemsChanged, this, &ShelfView::refresh);
    connect(m_services.shelf, &ShelfStore::availabilityChanged, this, &ShelfView::refresh);
    refresh();
}

ShelfView::~ShelfView() = default;

QList<QUrl> ShelfView::selection() const
{
    return m_selection;
}

QList<QUrl> ShelfView::handleUrls() const
{
    // An empty selection means the handle drags the whole shelf.
    return m_selection.isEmpty() ? m_services.shelf->items() : m_selection;
}

bool ShelfView::isEmptyShown() const
{
    return m_body->currentWidget() == m_empty;
}

void ShelfView::showEvent(QShowEvent* event)
{
    // Asks the store to prune missing files each time the panel appears; any change reaches the
    // grid through the store signals connected in the constructor.
    m_services.shelf->pruneMissing();
    QWidget::showEvent(event);
}

void ShelfView::refresh()
{
    const QList<QUrl>& items = m_services.shelf->items();
    // The selection keeps the files still on the shelf, in shelf order.
    QList<QUrl> selection;
    // Walking the shelf's items, not the selection, keeps the shelf's order and drops removed
    // files: a selection [c, a] on a shelf [a, b, c] becomes [a, c].
    for (const QUrl& url : items) {
        if (m_selection.contains(url))
            selection << url;
    }
    m_selection = selection;

    const int count = static_cast<int>(items.size());
    m_count->setText(QString::number(count));
    m_handle->setVisible(count > 0);
    m_clear->setVisible(count > 0);
    // Set after the selection is trimmed, so the handle never holds a file that has left the
    // shelf.
    m_handle->setUrls(handleUrls());
    m_grid->setEntries(items);
    m_grid->setSelection(m_selection);
    m_hint->setText(hint(m_selection.size()));
    QList<QUrl> unreachable;
    for (const QUrl& url : items) {
        const ShelfStore::Availability availability = m_services.shelf->availability(url);
        // Unreachable files are gathered in this pass and then dimmed together after the loop.
        if (availability == ShelfStore::Availability::unreachable)
            unreachable << url;
        // A preview reads the whole file: only of one that is there, on a mount that answers.
        if (availability == ShelfStore::Availability::present && !m_thumbnailsAsked.contains(url)) {
            // Marked before the request, so a refresh that comes before the image arrives does not
            // ask again. Entries are never removed from this set, so a file is asked about at most
            // once for this panel's lifetime. A file that was unreachable is asked about once it
            // becomes present.
            m_thumbnailsAsked.insert(url);
            // The grid is the context, so the image is dropped if the grid is gone before the
            // worker finishes.
            FileThumbnails::load(
                url, m_grid, [grid = m_grid, url](const QImage& image) { grid->setThumbnail(url, image); });
        }
    }
    m_grid->setDimmed(unreachable);
    if (count == 0) {
        m_body->setCurrentWidget(m_empty);
        // The body takes the empty card's fixed 420 × 180 size.
        m_body->setFixedSize(m_empty->size());
    } else {
        m_scroll->setFixedHeight(gridHeight(count));
        m_body->setCurrentWidget(m_filled);
        // The body's height is the grid plus the one-pixel divider plus the hint line: 5 files
        // give 256 + 1 + the hint's height.
        m_body->setFixedSize(scrollWidth, gridHeight(count) + 1 + m_hint->sizeHint().height());
    }
    // Resizes the panel to the body's new fixed size, so the popover grows or shrinks with the
    // file count.
    adjustSize();
}

void ShelfView::toggle(const QUrl& url)
{
    // removeAll also clears any duplicates; a newly selected file is appended, and refresh puts it
    // back into shelf order.
    if (m_selection.contains(url))
        m_selection.removeAll(url);
    else
        m_selection << url;
    refresh();
}

void ShelfView::open(const QUrl& url)
{
    // Both the open action and the close callback are optional; opening a file also closes the
    // popover when a close function was given.
    if (m_services.actions.open)
        m_services.actions.open(url);
    if (m_close)
        m_close();
}

QMenu* ShelfView::makeContextMenu(const QUrl& url)
{
    // The menu is parented to this panel and deletes itself when closed; each function captures
    // the URL by value.
    return PopoverParts::fileMenu(
        this, [this, url] { open(url); },
        [this, url] {
            if (m_services.actions.showInFileManager)
                m_services.actions.showInFileManager({url});
        },
        QStringLiteral("Remove from Shelf"), [this, url] { m_services.shelf->remove(url); });
}

void ShelfView::dragOut(const QList<QUrl>& urls)
{
    // The grid is the drag's source widget for both kinds of drag, including those started on the
    // header handle.
    m_dragSource->drag(m_grid, urls);
}

} // namespace orvik
