/*
 * Builds the options card for one dock tile: a header with the tile's icon and title, a size
 * control, action rows that depend on what the tile holds, and controls for the dock's edge,
 * auto-hide and adding items. The constructor builds those sections in order, then connects the
 * store and whichever optional monitors exist to refresh(). refresh() shows or hides rows,
 * relabels them, syncs pickers and resizes the popover while keeping its arrow on the tile. Each
 * action row first asks the popover to close and then runs its action on a later event loop pass,
 * with the store as context and a copy of the services, so no action refers to the view.
 * popoverFactory wraps another factory so that only the options kind is built here, and attaches a
 * follower that places the popover again when the dock's window moves or resizes, or when settings
 * change.
 */
#include "dock/popovers/ItemOptionsView.h"

#include "animation/AnimationTransaction.h"
#include "dock/icons/AppIconWidget.h"
#include "dock/icons/CustomIcons.h"
#include "dock/icons/IconCache.h"
#include "dock/look/SliderRow.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "dock/popovers/OptionRow.h"
#include "dock/view/DockView.h"
#include "model/DockStore.h"
#include "model/SettingsRanges.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/TextLines.h"
#include "painting/UIPalette.h"
#include "platform/FilePanels.h"
#include "platform/linux/themes/Symbols.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/TrashMonitor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

using Case = DockEntry::Content::Case;

// Side of the header picture in logical pixels; badges, symbols and the app icon are all drawn or
// scaled to this square.
constexpr int headerIconSide = 30;

// Copies `base` with its size set in pixels and the given weight; family and the other attributes
// stay as they were.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// White at 55 % opacity, used for the secondary captions: the keep hint and the Dock label.
QColor secondaryText()
{
    QColor color(Qt::white);
    color.setAlphaF(0.55f);
    return color;
}

// A plain horizontal rule in white at 12 % opacity, coloured through the palette's WindowText
// role, which a plain line frame draws with.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor color(Qt::white);
    color.setAlphaF(0.12f);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

// The widget's header icon: its symbol in white on an orange rounded square.
QPixmap widgetBadge(WidgetKind kind, qreal devicePixelRatio)
{
    // Sized in device pixels and tagged with the ratio, so the painting below uses logical
    // coordinates of a 30 by 30 square: at ratio 2 the pixmap is 60 by 60 device pixels.
    QPixmap pixmap(QSize(headerIconSide, headerIconSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, headerIconSide, headerIconSide);
    // Vertical gradient running from the lighter orange at the top to the deeper one at the
    // bottom.
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, QColor(255, 159, 10));
    gradient.setColorAt(1, QColor(255, 105, 0));
    painter.fillPath(ContinuousRoundedRect::path(square, 8), gradient);
    const int side = 14;
    // Centres the 14-pixel symbol: (30 − 14) / 2 = 8 pixels in from each edge.
    const QRectF symbolRect((headerIconSide - side) / 2.0, (headerIconSide - side) / 2.0, side, side);
    painter.drawPixmap(symbolRect.toRect(),
                       platform::Symbols::pixmap(symbol(kind), side, Qt::white, devicePixelRatio));
    return pixmap;
}

QPixmap centredSymbol(const QString& name, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(headerIconSide, headerIconSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int side = 18;
    // Integer centring: (30 − 18) / 2 = 6, so the 18-pixel symbol sits 6 pixels in from every
    // side.
    painter.drawPixmap(QRect((headerIconSide - side) / 2, (headerIconSide - side) / 2, side, side),
                       platform::Symbols::pixmap(name, side, QColor(236, 236, 240), devicePixelRatio));
    return pixmap;
}

// Asks the file panel for one image and stores it as the custom icon of the app at `path`. Nothing
// happens without a panel service or a store, or when nothing is chosen; only the first URL is
// used.
void chooseCustomIcon(const ItemOptionsServices& services, const QString& path)
{
    if (!services.filePanels || !services.store)
        return;
    platform::FilePanels::OpenRequest request;
    request.prompt = QStringLiteral("Use as Icon");
    request.nameFilters = CustomIcons::nameFilters();
    const QList<QUrl> chosen = services.filePanels->open(request);
    if (!chosen.isEmpty())
        CustomIcons::take(*services.store, path, chosen.first());
}

// Lets several folders be chosen in one panel and adds them all to the dock. Nothing happens
// without both services, or when the list comes back empty.
void chooseFolders(const ItemOptionsServices& services)
{
    if (!services.filePanels || !services.store)
        return;
    platform::FilePanels::OpenRequest request;
    request.prompt = QStringLiteral("Add to Dock");
    request.choosesDirectories = true;
    request.allowsMultiple = true;
    const QList<QUrl> chosen = services.filePanels->open(request);
    if (!chosen.isEmpty())
        services.store->addFolders(chosen);
}

// Keeps an options popover beside its tile when the dock moves to another edge or display:
// once the dock's window has moved or changed size (or the settings changed), the popover is
// placed again at the tile, on the dock's new side.
class PopoverFollower : public QObject {
public:
    // Parented to the popover, so the follower is deleted together with it.
    PopoverFollower(PopoverWindow* popover, DockView* view, DockStore* store, QString tileId)
        : QObject(popover)
        , m_popover(popover)
        , m_view(view)
        , m_tileId(std::move(tileId))
    {
        // Filters the dock's top-level window rather than the view itself, since moving the dock
        // to another edge or display moves or resizes that window.
        view->window()->installEventFilter(this);
        connect(store, &DockStore::settingsChanged, this, &PopoverFollower::schedule);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // Coalesces a burst of events into one placement on the next event loop pass; a move, a resize
    // and a settings change together place the popover once. m_pending stays set until that
    // placement runs.
    void schedule()
    {
        // Wait for the dock to lay itself out for its new place.
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                place();
            });
        }
    }

    void place()
    {
        // Nothing to do once the dock view is gone, while the popover is hidden, or while it is
        // set aside for a file panel.
        if (!m_view || !m_popover->isVisible() || m_popover->isSetAside())
            return;
        // The tile's frame before the view's scale is applied. A tile that is no longer presented
        // yields none, and the popover stays where it was.
        const std::optional<QRectF> frame = m_view->presentedFrame(m_tileId);
        if (!frame)
            return;
        const double scale = m_view->viewScale();
        // Scales both corner and size: a frame at (100, 4) of 48 by 48 under scale 1.5 becomes
        // (150, 6) of 72 by 72 in view pixels, before being mapped to the screen.
        const QRectF scaled(frame->topLeft() * scale, frame->size() * scale);
        const QRect anchor(m_view->mapToGlobal(scaled.topLeft().toPoint()), scaled.size().toSize());
        // Skips re-popping when neither the anchor nor the dock's edge changed, so a settings
        // change that leaves the tile in place does not disturb the popover.
        if (anchor == m_lastAnchor && m_view->effectivePosition() == m_lastPosition)
            return;
        m_lastAnchor = anchor;
        m_lastPosition = m_view->effectivePosition();
        m_popover->popUp(anchor, m_lastPosition, false);
    }

    // A plain pointer is enough here: the popover is this object's parent, so it always outlives
    // the follower.
    PopoverWindow* m_popover;
    // Guarded because the dock view may be destroyed while the popover is still alive.
    QPointer<DockView> m_view;
    QString m_tileId;
    QRect m_lastAnchor;
    DockPosition m_lastPosition = DockPosition::bottom;
    bool m_pending = false;
};

} // namespace

// Builds the header, size section, action rows and dock controls into one column, in that order,
// with dividers around the rows. Signals from the store and the monitors then keep the view
// current.
ItemOptionsView::ItemOptionsView(DockEntry entry, ItemOptionsServices services, std::function<void()> close,
                                 QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_services(std::move(services))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("ItemOptionsView"));
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);

    buildHeader();
    buildSizeSection();
    column->addWidget(divider(this));
    buildRows();
    column->addWidget(divider(this));
    buildDockControls();

    DockStore* store = m_services.store;
    // The store is dereferenced without a check, because the factory builds this view only when
    // the services carry one. The other monitors are optional and connected only when present.
    connect(store, &DockStore::itemsChanged, this, &ItemOptionsView::refresh);
    connect(store, &DockStore::settingsChanged, this, &ItemOptionsView::refresh);
    connect(store, &DockStore::customIconsChanged, this, &ItemOptionsView::refresh);
    if (m_services.running)
        connect(m_services.running, &RunningAppsMonitor::regularAppPathsChanged, this,
                &ItemOptionsView::refresh);
    if (m_services.shelf)
        connect(m_services.shelf, &ShelfStore::itemsChanged, this, &ItemOptionsView::refresh);
    if (m_services.pomodoro)
        connect(m_services.pomodoro, &PomodoroTimer::isRunningChanged, this, &ItemOptionsView::refresh);
    // Trash fullness changes only the header picture, so it triggers refreshHeaderIcon rather than
    // the full refresh.
    if (m_services.trash)
        connect(m_services.trash, &TrashMonitor::isFullChanged, this, &ItemOptionsView::refreshHeaderIcon);
    // Runs both refreshes once, so the initial state matches the store without waiting for any
    // signal.
    refresh();
    refreshHeaderIcon();
}

// Uses the entry's label when it has one. An entry without a label is called Separator if it is a
// separator, and Spacer in every other case.
QString ItemOptionsView::headerTitle(const DockEntry& entry)
{
    if (const std::optional<QString> label = entry.label())
        return *label;
    return entry.content.which() == Case::separator ? QStringLiteral("Separator") : QStringLiteral("Spacer");
}

void ItemOptionsView::buildHeader()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    // An app tile with an icon cache gets a live AppIconWidget. Every other case, including an app
    // without a cache, gets a label that refreshHeaderIcon fills.
    if (const auto* app = m_entry.content.asApp(); app && m_services.icons) {
        m_appIcon =
            new AppIconWidget(app->path, QSize(headerIconSide, headerIconSide), *m_services.icons, this);
        m_appIcon->setFixedSize(headerIconSide, headerIconSide);
        header->addWidget(m_appIcon, 0, Qt::AlignVCenter);
    } else {
        m_headerIcon = new QLabel(this);
        m_headerIcon->setFixedSize(headerIconSide, headerIconSide);
        header->addWidget(m_headerIcon, 0, Qt::AlignVCenter);
    }
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("ItemOptionsView.title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(font(), 14, QFont::DemiBold));
    // Elides to the content width minus both paddings and 40 more pixels: the 30-pixel icon plus
    // the 10-pixel spacing.
    setElidedText(*title, headerTitle(m_entry), contentWidth - 2 * padding - 40);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The constructor has already installed the vertical column on this widget, so the cast holds.
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

void ItemOptionsView::refreshHeaderIcon()
{
    // Only the label header has a picture to set; an app with its AppIconWidget has no label, and
    // nothing is done.
    if (!m_headerIcon)
        return;
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap;
    switch (m_entry.content.which()) {
    case Case::spacer:
        pixmap = centredSymbol(QStringLiteral("arrow.left.and.right"), dpr);
        break;
    case Case::separator:
        pixmap = centredSymbol(QStringLiteral("line.diagonal"), dpr);
        break;
    case Case::widget:
        pixmap = widgetBadge(m_entry.content.asWidget()->kind, dpr);
        break;
    case Case::folder:
        if (m_services.icons)
            pixmap = m_services.icons->pixmap(m_entry.content.asFolder()->path, headerIconSide);
        break;
    case Case::trash:
        if (m_services.icons)
            pixmap =
                m_services.icons->trashPixmap(m_services.trash && m_services.trash->isFull(), headerIconSide);
        break;
    case Case::app:
        // An app reaches this case only when its label was made for lack of an icon cache; the
        // picture stays null and the label is cleared.
        break;
    }
    // Rescales only pictures whose logical size is not 30 by 30, to 30 × ratio device pixels
    // keeping the aspect: at ratio 2 a larger folder icon becomes at most 60 by 60.
    if (!pixmap.isNull() && pixmap.deviceIndependentSize() != QSizeF(headerIconSide, headerIconSide))
        pixmap = pixmap.scaled(QSize(headerIconSide, headerIconSide) * dpr, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    m_headerIcon->setPixmap(pixmap);
}

// Only entries stored in the dock, those with an item ID, get a size control: a width slider for a
// spacer, or an ItemSizeEditor for anything but a separator when defaults exist. Every app tile
// also gets a keep hint, which refresh shows only while the app is not stored.
void ItemOptionsView::buildSizeSection()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    DockStore* store = m_services.store;
    const Case which = m_entry.content.which();
    if (m_entry.itemID) {
        const QUuid id = *m_entry.itemID;
        if (which == Case::spacer) {
            m_spacerWidth = new SliderRow(
                QStringLiteral("Width"), QStringLiteral("arrow.left.and.right"),
                [store, id] {
                    const std::optional<DockItem> item = store->item(id);
                    const auto* spacer = item ? item->kind.asSpacer() : nullptr;
                    return spacer ? spacer->width : 0.0;
                },
                [store, id](double width) { store->setSpacerWidth(id, width); },
                {SettingsRanges::spacerWidth.minimum, SettingsRanges::spacerWidth.maximum}, std::nullopt,
                SliderRow::pointsFormat, this);
            m_spacerWidth->setObjectName(QStringLiteral("ItemOptionsView.spacerWidth"));
            column->addWidget(m_spacerWidth);
        } else if (which != Case::separator && m_services.defaults) {
            m_sizeEditor = new ItemSizeEditor(*store, *m_services.defaults, id, this);
            column->addWidget(m_sizeEditor);
        }
    }
    if (const auto* app = m_entry.content.asApp()) {
        m_keepHint = new QWidget(this);
        m_keepHint->setObjectName(QStringLiteral("ItemOptionsView.keepHint"));
        auto* row = new QHBoxLayout(m_keepHint);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(QStringLiteral("Keep it in the Dock to resize it."), m_keepHint);
        text->setFont(pixelFont(font(), 12));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, secondaryText());
        text->setPalette(palette);
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addStretch(1);
        auto* keep = new QPushButton(QStringLiteral("Keep in Dock"), m_keepHint);
        keep->setObjectName(QStringLiteral("ItemOptionsView.keepButton"));
        keep->setFont(pixelFont(font(), 11));
        const QString path = app->path;
        // Captures the store and the path by value rather than the view, so the click depends on
        // nothing the view owns.
        connect(keep, &QPushButton::clicked, this,
                [store, path] { store->addApps({QUrl::fromLocalFile(path)}); });
        row->addWidget(keep, 0, Qt::AlignVCenter);
        column->addWidget(m_keepHint);
    }
}

// Adds an action row to the rows box and keeps it in m_rows, which refresh, visibleRows and row()
// walk.
OptionRow* ItemOptionsView::addRow(const QString& title, const QString& symbol, bool isDestructive,
                                   std::function<void()> action)
{
    auto* row = new OptionRow(title, symbol, isDestructive, m_rowsBox);
    m_rowsBox->layout()->addWidget(row);
    m_rows.append(row);
    // The store is the timer's context, so a queued action is dropped if the store is destroyed
    // first. It runs even if this view is already gone.
    QObject* context = m_services.store;
    connect(row, &OptionRow::clicked, this, [this, context, action = std::move(action)] {
        // The popover goes first; the action runs once it has been asked to close, and never
        // touches it (it may be gone by then).
        if (m_close)
            m_close();
        // A zero delay runs the action on a later pass of the event loop, after the close request
        // has been handled.
        QTimer::singleShot(0, context, action);
    });
    return row;
}

void ItemOptionsView::buildRows()
{
    m_rowsBox = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_rowsBox);

    // Every action captures this copy of the services, so none of them holds a pointer back to
    // this view.
    const ItemOptionsServices s = m_services;
    const std::optional<QUuid> itemID = m_entry.itemID;
    switch (m_entry.content.which()) {
    case Case::app: {
        const QString path = m_entry.content.asApp()->path;
        const bool pinned = m_entry.content.asApp()->pinned;
        addRow(QStringLiteral("Open"), QStringLiteral("arrow.up.forward.app"), false, [s, path] {
            if (s.launch)
                s.launch(path);
        });
        addRow(QStringLiteral("Show in Files"), QStringLiteral("folder"), false, [s, path] {
            if (s.reveal)
                s.reveal(path);
        });
        // A pinned app offers removal by path; any other app offers to be kept instead.
        if (pinned) {
            addRow(QStringLiteral("Remove from Dock"), QStringLiteral("minus.circle"), false,
                   [s, path] { s.store->removeApp(path); });
        } else {
            addRow(QStringLiteral("Keep in Dock"), QStringLiteral("pin"), false,
                   [s, path] { s.store->addApps({QUrl::fromLocalFile(path)}); });
        }
        addRow(QStringLiteral("Choose Custom Icon…"), QStringLiteral("photo"), false,
               [s, path] { chooseCustomIcon(s, path); });
        // Kept so refresh can show the row only while the store holds a custom icon for this path.
        m_restoreIconRow =
            addRow(QStringLiteral("Restore Original Icon"), QStringLiteral("arrow.uturn.backward"), false,
                   [s, path] { s.store->removeCustomIcon(path); });
        // Hide and Quit look up the running application when clicked, not when built. Without a
        // monitor, or with the app no longer running, nothing happens.
        m_hideRow = addRow(QStringLiteral("Hide"), QStringLiteral("eye.slash"), false, [s, path] {
            if (!s.running)
                return;
            if (const std::optional<RunningApplication> app = s.running->runningApplicationForPath(path))
                app->hide();
        });
        m_quitRow = addRow(QStringLiteral("Quit"), QStringLiteral("xmark.circle"), true, [s, path] {
            if (!s.running)
                return;
            if (const std::optional<RunningApplication> app = s.running->runningApplicationForPath(path))
                app->quit();
        });
        // Returning here means the item-ID Remove row at the end is never added for an app, not
        // even a stored one.
        return; // an app's own remove row stands above
    }
    case Case::widget: {
        const WidgetKind kind = m_entry.content.asWidget()->kind;
        if (kind == WidgetKind::pomodoro) {
            // Kept so refresh can relabel it Start or Pause, with the matching symbol, as the
            // timer's state changes.
            m_startRow = addRow(QStringLiteral("Start"), QStringLiteral("play.fill"), false, [s] {
                if (s.pomodoro)
                    s.pomodoro->toggle();
            });
            addRow(QStringLiteral("Skip to Next Phase"), QStringLiteral("forward.end"), false, [s] {
                if (s.pomodoro)
                    s.pomodoro->skip();
            });
            addRow(QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"), false, [s] {
                if (s.pomodoro)
                    s.pomodoro->reset();
            });
        } else if (kind == WidgetKind::shelf) {
            // Kept so refresh can put the shelf's item count in its title and hide it while the
            // shelf is empty.
            m_clearShelfRow = addRow(QStringLiteral("Clear Shelf"), QStringLiteral("tray"), true, [s] {
                if (s.shelf)
                    s.shelf->clear();
            });
        } else {
            // Any other widget kind gets a single row that runs that widget's own action through
            // the service.
            addRow(QStringLiteral("Open ") + title(kind), QStringLiteral("arrow.up.forward.app"), false,
                   [s, kind] {
                       if (s.performWidgetAction)
                           s.performWidgetAction(kind);
                   });
        }
        break;
    }
    case Case::folder: {
        const QString path = m_entry.content.asFolder()->path;
        addRow(QStringLiteral("Open"), QStringLiteral("folder"), false, [s, path] {
            if (s.openFolder)
                s.openFolder(path);
        });
        addRow(QStringLiteral("Show in Files"), QStringLiteral("magnifyingglass"), false, [s, path] {
            if (s.reveal)
                s.reveal(path);
        });
        // The sort row: a picker, not an action; choosing leaves the popover open.
        auto* sortRow = new QWidget(m_rowsBox);
        sortRow->setObjectName(QStringLiteral("ItemOptionsView.sortRow"));
        auto* line = new QHBoxLayout(sortRow);
        line->setContentsMargins(8, 4, 8, 4);
        auto* symbolLabel = new QLabel(sortRow);
        symbolLabel->setPixmap(platform::Symbols::pixmap(QStringLiteral("arrow.up.arrow.down"), 13,
                                                         QColor(236, 236, 240), devicePixelRatioF()));
        line->addWidget(symbolLabel, 0, Qt::AlignVCenter);
        auto* sortLabel = new QLabel(QStringLiteral("Sort By"), sortRow);
        sortLabel->setFont(pixelFont(font(), 13));
        line->addWidget(sortLabel, 0, Qt::AlignVCenter);
        line->addStretch(1);
        m_sortPicker = new QComboBox(sortRow);
        m_sortPicker->setObjectName(QStringLiteral("ItemOptionsView.sortPicker"));
        m_sortPicker->setFixedWidth(140);
        m_sortPicker->setFont(pixelFont(font(), 11));
        // Each choice carries its StackSort value as item data, so refresh and the handler find
        // entries by value rather than by position.
        m_sortPicker->addItem(QStringLiteral("Date Added"), static_cast<int>(StackSort::dateAdded));
        m_sortPicker->addItem(QStringLiteral("Name"), static_cast<int>(StackSort::name));
        m_sortPicker->addItem(QStringLiteral("Kind"), static_cast<int>(StackSort::kind));
        // Fires only on a choice made by the user, never on refresh's setCurrentIndex. A folder
        // entry without an item ID changes nothing.
        connect(m_sortPicker, &QComboBox::activated, this, [this, itemID](int index) {
            if (itemID)
                m_services.store->setFolderSort(
                    *itemID, static_cast<StackSort>(m_sortPicker->itemData(index).toInt()));
        });
        line->addWidget(m_sortPicker, 0, Qt::AlignVCenter);
        // Added straight to the layout rather than through addRow, so it is not in m_rows and
        // choosing from it does not close the popover.
        rows->addWidget(sortRow);
        break;
    }
    case Case::trash:
        addRow(QStringLiteral("Open Trash"), QStringLiteral("trash"), false, [s] {
            if (s.openTrash)
                s.openTrash();
        });
        addRow(QStringLiteral("Empty Trash…"), QStringLiteral("trash.slash"), true, [s] {
            if (s.emptyTrash)
                s.emptyTrash();
        });
        break;
    case Case::spacer:
    case Case::separator:
        break;
    }
    // Every stored entry that reaches this point, meaning anything but an app, gets a destructive
    // Remove row last.
    if (itemID) {
        const QUuid id = *itemID;
        addRow(QStringLiteral("Remove from Dock"), QStringLiteral("minus.circle"), true, [s, id] {
            // The dock closes the gap with a spring.
            AnimationTransaction::withAnimation(Animation::spring(0.3, 1.0),
                                                [&s, id] { s.store->removeItem(id); });
        });
    }
}

// Builds the Dock label with a three-segment edge picker, the auto-hide box and the Add menu
// button. Each control writes a changed copy of the store's settings back, or adds to the store.
void ItemOptionsView::buildDockControls()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);

    auto* positionRow = new QHBoxLayout;
    auto* dockLabel = new QLabel(QStringLiteral("Dock"), this);
    dockLabel->setFont(pixelFont(font(), 12, QFont::DemiBold));
    QPalette secondary = dockLabel->palette();
    secondary.setColor(QPalette::WindowText, secondaryText());
    dockLabel->setPalette(secondary);
    positionRow->addWidget(dockLabel, 0, Qt::AlignVCenter);
    positionRow->addStretch(1);
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("ItemOptionsView.position"));
    segments->setFixedWidth(170);
    auto* segmentLine = new QHBoxLayout(segments);
    segmentLine->setContentsMargins(0, 0, 0, 0);
    segmentLine->setSpacing(0);
    m_positions = new QButtonGroup(this);
    m_positions->setExclusive(true);
    const std::pair<DockPosition, QString> choices[] = {{DockPosition::bottom, QStringLiteral("Bottom")},
                                                        {DockPosition::left, QStringLiteral("Left")},
                                                        {DockPosition::right, QStringLiteral("Right")}};
    for (const auto& [position, text] : choices) {
        auto* segment = new QToolButton(segments);
        segment->setText(text);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setFont(pixelFont(font(), 11));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setObjectName(QStringLiteral("ItemOptionsView.position.") + text);
        // The button's id is the DockPosition value, so the click handler and refresh convert
        // between the two directly.
        m_positions->addButton(segment, static_cast<int>(position));
        segmentLine->addWidget(segment);
    }
    DockStore* store = m_services.store;
    // Listens to idClicked, which only clicks emit, so refresh checking a segment never writes the
    // settings back.
    connect(m_positions, &QButtonGroup::idClicked, this, [store](int id) {
        DockSettings settings = store->settings();
        settings.position = static_cast<DockPosition>(id);
        store->setSettings(settings);
    });
    // A segmented control: the chosen edge filled with the accent.
    segments->setStyleSheet(
        QStringLiteral(
            "QToolButton { border: 1px solid rgba(255, 255, 255, 30); background: rgba(255, 255, 255, "
            "15); color: #ececf0; padding: 2px 4px; }"
            "QToolButton:checked { background: %1; border-color: %1; color: white; }")
            .arg(UIPalette::accent().name()));
    positionRow->addWidget(segments, 0, Qt::AlignVCenter);
    controls->addLayout(positionRow);

    auto* lastRow = new QHBoxLayout;
    m_autoHide = new QCheckBox(QStringLiteral("Auto-Hide"), this);
    m_autoHide->setObjectName(QStringLiteral("ItemOptionsView.autoHide"));
    m_autoHide->setFont(pixelFont(font(), 12));
    // Toggled also fires on a programmatic setChecked, which is why refresh blocks this box's
    // signals before setting it.
    connect(m_autoHide, &QCheckBox::toggled, this, [store](bool on) {
        DockSettings settings = store->settings();
        settings.autoHide = on;
        store->setSettings(settings);
    });
    lastRow->addWidget(m_autoHide, 0, Qt::AlignVCenter);
    lastRow->addStretch(1);
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("ItemOptionsView.add"));
    m_addButton->setText(QStringLiteral("Add"));
    m_addButton->setIcon(platform::Symbols::icon(QStringLiteral("plus"), QColor(236, 236, 240)));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setFont(pixelFont(font(), 12));
    // The menu opens on press, and aboutToShow rebuilds it each time so its entries reflect the
    // store at that moment.
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_addButton);
    m_addMenu->setObjectName(QStringLiteral("ItemOptionsView.addMenu"));
    m_addButton->setMenu(m_addMenu);
    connect(m_addMenu, &QMenu::aboutToShow, this, &ItemOptionsView::fillAddMenu);
    lastRow->addWidget(m_addButton, 0, Qt::AlignVCenter);
    controls->addLayout(lastRow);

    column->addLayout(controls);
}

// Clears and refills the menu from the store's current state on every call.
void ItemOptionsView::fillAddMenu()
{
    m_addMenu->clear();
    const ItemOptionsServices s = m_services;
    DockStore* store = s.store;
    // Each item acts at once and leaves the popover open; none of them touches this view, which
    // the folder panel's nested loop may outlive.
    m_addMenu->addAction(QStringLiteral("Spacer"), store, [store] { store->addSpacer(); });
    m_addMenu->addAction(QStringLiteral("Separator"), store, [store] { store->addSeparator(); });
    // The popover stays open, set aside while the panel is up.
    const QPointer<PopoverWindow> popover = qobject_cast<PopoverWindow*>(window());
    // Captures the guarded popover and a copy of the services, not the view, so the action still
    // works if the popover is gone by the time it fires.
    m_addMenu->addAction(QStringLiteral("Folder…"), store, [s, popover] {
        if (popover)
            popover->runWhileSetAside([s] { chooseFolders(s); });
        else
            chooseFolders(s);
    });
    // Trash is offered only while the dock has none, so this menu never adds a second one.
    if (!store->hasTrash())
        m_addMenu->addAction(QStringLiteral("Trash"), store, [store] { store->addTrash(); });
    m_addMenu->addSeparator();
    // One entry for each WidgetKind, titled with the kind's title followed by " Widget".
    for (const WidgetKind kind : allCases<WidgetKind>())
        m_addMenu->addAction(title(kind) + QStringLiteral(" Widget"), store,
                             [store, kind] { store->addWidget(kind); });
}

// Rebuilds the menu and lists its entries, with "-" standing for each separator. The const_cast is
// needed because filling the menu changes it.
QStringList ItemOptionsView::addMenuTitles() const
{
    const_cast<ItemOptionsView*>(this)->fillAddMenu();
    QStringList titles;
    for (const QAction* action : m_addMenu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Rebuilds the menu and triggers the first non-separator action whose text equals `title` exactly;
// a title that matches nothing does nothing.
void ItemOptionsView::triggerAddMenu(const QString& title)
{
    fillAddMenu();
    for (QAction* action : m_addMenu->actions()) {
        if (!action->isSeparator() && action->text() == title) {
            action->trigger();
            return;
        }
    }
}

// True only for an app tile whose path is among the monitor's regular app paths; without a monitor
// nothing counts as running.
bool ItemOptionsView::isRunning() const
{
    const auto* app = m_entry.content.asApp();
    return app && m_services.running && m_services.running->regularAppPaths().contains(app->path);
}

// Uses isHidden, which unlike isVisible ignores whether the popover itself is shown, so the answer
// holds before the window is mapped.
QList<OptionRow*> ItemOptionsView::visibleRows() const
{
    QList<OptionRow*> shown;
    for (OptionRow* row : m_rows) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

// Returns the first row whose current text equals `title`. Rows relabelled by refresh, such as
// Pause or Clear Shelf (3), match only their new text.
OptionRow* ItemOptionsView::row(const QString& title) const
{
    for (OptionRow* row : m_rows) {
        if (row->text() == title)
            return row;
    }
    return nullptr;
}

// Reads the stored item fresh on each call. Once the item has been removed it is empty, which
// hides the size controls and shows the keep hint.
void ItemOptionsView::refresh()
{
    const DockStore& store = *m_services.store;
    const std::optional<DockItem> item = m_entry.itemID ? store.item(*m_entry.itemID) : std::nullopt;

    if (m_spacerWidth) {
        m_spacerWidth->setVisible(item.has_value());
        // Leaves the slider alone while its thumb is held, so the store echoing the user's own
        // change does not fight the drag.
        if (!m_spacerWidth->slider()->isSliderDown())
            m_spacerWidth->refresh();
    }
    if (m_sizeEditor)
        m_sizeEditor->setVisible(item.has_value());
    if (m_keepHint)
        m_keepHint->setVisible(!item);

    if (const auto* app = m_entry.content.asApp()) {
        // buildRows sets the restore, hide and quit rows for every app entry, so they are never
        // null here.
        m_restoreIconRow->setVisible(store.customIcons().contains(app->path));
        const bool running = isRunning();
        m_hideRow->setVisible(running);
        m_quitRow->setVisible(running);
    }
    if (m_appIcon)
        m_appIcon->setSettings(store.settings());
    if (m_startRow) {
        const bool running = m_services.pomodoro && m_services.pomodoro->isRunning();
        m_startRow->setText(running ? QStringLiteral("Pause") : QStringLiteral("Start"));
        m_startRow->setSymbol(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    }
    if (m_clearShelfRow) {
        const qsizetype count = m_services.shelf ? m_services.shelf->items().size() : 0;
        // Three shelf items, for example, read "Clear Shelf (3)"; at zero items the row is hidden.
        m_clearShelfRow->setText(QStringLiteral("Clear Shelf (%1)").arg(count));
        m_clearShelfRow->setVisible(count > 0);
    }
    // Selects the stored sort; the blocker keeps this programmatic change from emitting the
    // picker's signals.
    if (m_sortPicker && item) {
        if (const auto* folder = item->kind.asFolder()) {
            const QSignalBlocker blocker(m_sortPicker);
            m_sortPicker->setCurrentIndex(m_sortPicker->findData(static_cast<int>(folder->sort)));
        }
    }

    const DockSettings& settings = store.settings();
    // A position with no segment leaves the checked one as it was; the blocker stops idClicked and
    // the other group signals.
    if (QAbstractButton* segment = m_positions->button(static_cast<int>(settings.position))) {
        const QSignalBlocker blocker(m_positions);
        segment->setChecked(true);
    }
    {
        const QSignalBlocker blocker(m_autoHide);
        m_autoHide->setChecked(settings.autoHide);
    }
    // The rows box hides when every action row is hidden, unless a folder's sort row keeps it
    // shown; an unstored spacer, for example, has no rows at all.
    m_rowsBox->setVisible(!visibleRows().isEmpty() || m_sortPicker);

    // A popover that gained or lost rows keeps its arrow on the tile: a card above a bottom
    // dock grows upwards.
    auto* popover = qobject_cast<PopoverWindow*>(window());
    // Resizes only a shown popover whose size hint no longer matches its size.
    if (popover && popover->isVisible() && popover->sizeHint() != popover->size()) {
        const QRect before = popover->geometry();
        popover->adjustSize();
        // Keeps the bottom edge fixed: a popover at y 500 that was 200 tall (bottom 699) and grows
        // to 240 moves to y 460.
        if (popover->currentArrowEdge() == PopoverWindow::ArrowEdge::top)
            popover->move(before.left(), before.bottom() + 1 - popover->height());
    }
}

// Builds options popovers itself and hands every other kind, or every kind when there is no store,
// to `others`. When `others` is empty, the controller's placeholder is used instead.
DockEntryController::PopoverFactory
ItemOptionsView::popoverFactory(ItemOptionsServices services, DockEntryController::PopoverFactory others)
{
    return [services = std::move(services), others = std::move(others)](DockEntryController::PopoverKind kind,
                                                                        const DockEntry& entry,
                                                                        QWidget* parent) -> PopoverWindow* {
        if (kind != DockEntryController::PopoverKind::options || !services.store)
            return others ? others(kind, entry, parent)
                          : DockEntryController::makePlaceholderPopover(kind, parent);
        auto* popover = new PopoverWindow(parent);
        popover->setObjectName(QStringLiteral("ItemOptionsPopover"));
        QPointer<PopoverWindow> guard(popover);
        // The close callback holds a guarded pointer, so an action row clicked after the popover
        // has been deleted closes nothing.
        popover->setContent(new ItemOptionsView(entry, services, [guard] {
            if (guard)
                guard->close();
        }));
        // Only a popover parented to a DockView follows its tile; the follower then belongs to the
        // popover.
        if (auto* view = qobject_cast<DockView*>(parent))
            new PopoverFollower(popover, view, services.store, entry.id);
        return popover;
    };
}

} // namespace orvik
