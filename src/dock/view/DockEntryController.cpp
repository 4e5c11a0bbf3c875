#include "dock/view/DockEntryController.h"

#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/DroppedFiles.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "painting/TextLines.h"
#include "system/LaunchAnimator.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

namespace orvik {

namespace {

// The placeholder contents' widths: the options card, five stack columns of 84 and four shelf
// columns of 92, with 6 between columns and 12 around.
int placeholderWidth(DockEntryController::PopoverKind kind)
{
    switch (kind) {
    case DockEntryController::PopoverKind::stack:
        return 5 * 84 + 4 * 6 + 2 * 12;
    case DockEntryController::PopoverKind::shelf:
        return 4 * 92 + 3 * 6 + 2 * 12;
    case DockEntryController::PopoverKind::options:
        break;
    }
    return 330;
}

} // namespace

DockEntryController::DockEntryController(DockView& view, DockEntryView& tiles, DockStore& store,
                                         LaunchAnimator& launching, TileActions actions, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_tiles(&tiles)
    , m_store(store)
    , m_launching(launching)
    , m_actions(std::move(actions))
{
    m_view.installEventFilter(this);
    // The handler outlives this controller when the view is torn down first; it then hands
    // drops back to the view.
    QPointer<DockEntryController> self(this);
    m_view.setTileDropHandler([self](const DockEntry& entry, const QList<QUrl>& urls) {
        if (!self || urls.isEmpty())
            return false;
        self->handleDroppedURLs(entry, urls);
        return true;
    });
    // Drops on the plate pin launchers by the same trust as drops on tiles.
    if (m_actions.applicationFolders)
        m_view.setApplicationFolders(m_actions.applicationFolders);
    m_view.setLauncherRefusal(m_actions.refuseLaunchers);
    connect(&m_view, &DockView::entriesChanged, this, &DockEntryController::entriesChanged);
    connect(&m_launching, &LaunchAnimator::launchingChanged, this, &DockEntryController::launchingChanged);
    // The bounce starts on a change only: apps already launching when the dock comes up stay put.
    m_launchingPaths = m_launching.launching();
}

DockEntryController::~DockEntryController()
{
    // The view may be half torn down already (when this controller is its child), so only its
    // QObject side is touched here, and the tile painter not at all.
    m_view.removeEventFilter(this);
    if (m_popover) {
        disconnect(m_popover, nullptr, this, nullptr);
        m_popover->close();
    }
}

std::optional<DockEntry> DockEntryController::entryById(const QString& id) const
{
    for (const DockEntry& entry : m_view.shownEntries()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

DockEntry DockEntryController::goneEntry(const QString& id)
{
    DockEntry entry;
    entry.id = id;
    return entry;
}

int DockEntryController::tileAt(const QPointF& widgetPoint) const
{
    return m_view.tileIndexAt(m_view.toLogical(widgetPoint));
}

// --- Events --------------------------------------------------------------------------------------

bool DockEntryController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_view)
        return QObject::eventFilter(watched, event);
    if (!m_tiles)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return handleMousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        // The view follows moves itself (the preview's hover); the filter only watches them.
        handleMouseMove(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        return handleMouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        cancelGesture();
        m_tiles->setDropTarget({});
        return false;
    case QEvent::ToolTip:
        return handleToolTip(event);
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        updateDropTarget(drag->position(), DroppedFiles::hasLocalFiles(drag->mimeData()));
        return false;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        m_tiles->setDropTarget({});
        return false;
    default:
        return false;
    }
}

bool DockEntryController::handleMousePress(QMouseEvent* event)
{
    const int index = tileAt(event->position());
    const bool optionsClick =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    if (optionsClick) {
        m_press.reset();
        if (index >= 0) {
            m_swallowPress = true;
            openOptions(m_view.shownEntries()[index]);
            return true;
        }
        return false;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    m_swallowPress = false;
    m_press.reset();
    if (index < 0)
        return false;
    const DockEntry& entry = m_view.shownEntries()[index];
    Press press;
    press.entryId = entry.id;
    press.origin = m_view.toLogical(event->position());
    press.last = press.origin;
    if (entry.content.asWidget()) {
        const std::optional<QRectF> frame = m_view.presentedFrame(entry.id);
        if (frame) {
            const DockSettings& settings = m_view.settings();
            const QSizeF rest = DockGeometry::entrySize(entry, settings, m_view.isVertical());
            TileState state;
            state.scale = rest.width() > 0 ? frame->width() / rest.width() : 1;
            state.position = m_view.effectivePosition();
            state.isPreview = m_view.isPreview();
            const WidgetTileParams params = DockEntryView::widgetParams(entry, state, settings);
            press.button =
                m_tiles->widgetPainter(params.kind).buttonAt(*frame, press.origin, params, settings);
        }
    }
    m_press = press;
    return true;
}

bool DockEntryController::handleMouseMove(QMouseEvent* event)
{
    if (m_swallowPress)
        return true;
    if (!m_press)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab was lost): the gesture is over.
        cancelGesture();
        return false;
    }
    const QPointF location = m_view.toLogical(event->position());
    m_press->last = location;
    if (!m_press->dragging) {
        const QPointF moved = location - m_press->origin;
        if (std::hypot(moved.x(), moved.y()) < dragDistance)
            return true;
        // A drag wins over a widget button the press began on.
        m_press->dragging = true;
        m_press->button.clear();
    }
    if (const auto entry = entryById(m_press->entryId); entry && m_dragHooks.changed)
        m_dragHooks.changed(*entry, location);
    return true;
}

bool DockEntryController::handleMouseRelease(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton || m_swallowPress) {
        const bool swallowed = m_swallowPress;
        if (event->buttons() == Qt::NoButton)
            m_swallowPress = false;
        return swallowed;
    }
    if (event->button() != Qt::LeftButton || !m_press)
        return false;
    const Press press = *m_press;
    m_press.reset();
    const QPointF location = m_view.toLogical(event->position());
    const std::optional<DockEntry> entry = entryById(press.entryId);
    if (press.dragging) {
        // A drag ends even when its tile left the row meanwhile (its app quit, its item was
        // removed elsewhere): the drag handling knows it by its id.
        if (m_dragHooks.ended)
            m_dragHooks.ended(entry.value_or(goneEntry(press.entryId)), location);
        return true;
    }
    if (!entry)
        return true;
    // A tap counts when it ends on the tile it began on.
    const int index = tileAt(event->position());
    if (index < 0 || m_view.shownEntries()[index].id != press.entryId)
        return true;
    if (!press.button.isEmpty()) {
        const DockSettings& settings = m_view.settings();
        TileState state;
        state.position = m_view.effectivePosition();
        state.isPreview = m_view.isPreview();
        const WidgetTileParams params = DockEntryView::widgetParams(*entry, state, settings);
        m_tiles->widgetPainter(params.kind).click(press.button, params);
        return true;
    }
    handleTap(*entry);
    return true;
}

void DockEntryController::cancelGesture()
{
    m_swallowPress = false;
    if (!m_press)
        return;
    const Press press = *m_press;
    m_press.reset();
    if (!press.dragging)
        return;
    if (m_dragHooks.cancelled)
        m_dragHooks.cancelled(entryById(press.entryId).value_or(goneEntry(press.entryId)));
}

bool DockEntryController::handleToolTip(QEvent* event)
{
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = tileAt(help->pos());
    QString text;
    if (index >= 0) {
        const DockEntry& entry = m_view.shownEntries()[index];
        const std::optional<QRectF> frame = m_view.presentedFrame(entry.id);
        if (entry.content.asWidget() && frame) {
            const DockSettings& settings = m_view.settings();
            TileState state;
            const QSizeF rest = DockGeometry::entrySize(entry, settings, m_view.isVertical());
            state.scale = rest.width() > 0 ? frame->width() / rest.width() : 1;
            state.position = m_view.effectivePosition();
            state.isPreview = m_view.isPreview();
            const WidgetTileParams params = DockEntryView::widgetParams(entry, state, settings);
            text = m_tiles->widgetPainter(params.kind)
                       .toolTip(*frame, m_view.toLogical(help->pos()), params, settings);
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // The tooltip label guesses rich text from tags; texts from outside are always plain.
        QToolTip::showText(help->globalPos(),
                           Qt::convertFromPlainText(toolTipText(text, &m_view), Qt::WhiteSpaceNormal),
                           &m_view);
    }
    return true;
}

void DockEntryController::updateDropTarget(const QPointF& widgetPoint, bool hasFiles)
{
    const int index = hasFiles ? tileAt(widgetPoint) : -1;
    m_tiles->setDropTarget(index >= 0 ? m_view.shownEntries()[index].id : QString());
}

// --- Taps ----------------------------------------------------------------------------------------

void DockEntryController::handleTap(const DockEntry& entry)
{
    using Case = DockEntry::Content::Case;
    switch (entry.content.which()) {
    case Case::app:
        if (m_actions.hideWindowPreviews)
            m_actions.hideWindowPreviews();
        // The launcher starts the bounce for apps that don't run yet.
        if (m_actions.launch)
            m_actions.launch(entry.content.asApp()->path);
        return;
    case Case::widget:
        handleWidgetTap(entry);
        return;
    case Case::folder:
        handleFolderTap(entry);
        return;
    case Case::trash:
        if (m_actions.openTrash)
            m_actions.openTrash();
        return;
    case Case::spacer:
    case Case::separator:
        return;
    }
}

void DockEntryController::handleWidgetTap(const DockEntry& entry)
{
    const WidgetKind kind = entry.content.asWidget()->kind;
    if (kind == WidgetKind::shelf) {
        showPopover(PopoverKind::shelf, entry);
        return;
    }
    if (m_actions.performWidgetAction)
        m_actions.performWidgetAction(kind);
}

void DockEntryController::handleFolderTap(const DockEntry& entry)
{
    const auto* folder = entry.content.asFolder();
    // The stack opens on a fresh listing.
    if (m_actions.reloadFolder)
        m_actions.reloadFolder(folder->path, folder->sort);
    showPopover(PopoverKind::stack, entry);
}

void DockEntryController::openOptions(const DockEntry& entry)
{
    if (m_actions.hideWindowPreviews)
        m_actions.hideWindowPreviews();
    showPopover(PopoverKind::options, entry);
}

// --- Drops -------------------------------------------------------------------------------------

void DockEntryController::handleDroppedURLs(const DockEntry& entry, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    const QList<QUrl> apps = DroppedFiles::apps(urls);
    std::optional<qsizetype> index;
    if (entry.itemID) {
        const QList<DockItem>& items = m_store.items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].id == *entry.itemID) {
                index = i;
                break;
            }
        }
    }

    using Case = DockEntry::Content::Case;
    switch (entry.content.which()) {
    case Case::app:
        if (apps.size() < urls.size() && m_store.settings().openFilesOnDrop) {
            // Documents open with the app; apps dropped along with them are left alone.
            if (m_actions.openFiles)
                m_actions.openFiles(DroppedFiles::nonApps(urls), entry.content.asApp()->path);
            return;
        }
        break;
    case Case::widget:
        if (entry.content.asWidget()->kind == WidgetKind::shelf) {
            if (m_actions.addToShelf)
                m_actions.addToShelf(urls);
            return;
        }
        break;
    case Case::folder:
        if (m_actions.moveFilesIntoFolder)
            m_actions.moveFilesIntoFolder(urls, entry.content.asFolder()->path);
        return;
    case Case::trash:
        if (m_actions.moveToTrash)
            m_actions.moveToTrash(urls);
        return;
    case Case::spacer:
    case Case::separator:
        break;
    }

    const QStringList folders = m_actions.applicationFolders ? m_actions.applicationFolders() : QStringList();
    DroppedFiles::addToDock(m_store, urls, index, folders, m_actions.refuseLaunchers);
}

// --- Popovers ------------------------------------------------------------------------------------

PopoverWindow* DockEntryController::makePlaceholderPopover(PopoverKind kind, QWidget* parent)
{
    auto* popover = new PopoverWindow(parent);
    auto* content = new QWidget;
    content->setFixedSize(placeholderWidth(kind), 96);
    popover->setContent(content);
    return popover;
}

std::optional<DockEntryController::PopoverKind> DockEntryController::popoverKind() const
{
    if (!m_popover)
        return std::nullopt;
    return m_popoverKind;
}

void DockEntryController::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void DockEntryController::showPopover(PopoverKind kind, const DockEntry& entry)
{
    closePopover();
    if (!m_tiles)
        return;
    const std::optional<QRectF> frame = m_view.presentedFrame(entry.id);
    if (!frame)
        return;
    const PopoverFactory& factory = kind == PopoverKind::options ? m_popoverFactory : m_filePopoverFactory;
    PopoverWindow* popover = factory ? factory(kind, entry, &m_view) : makePlaceholderPopover(kind, &m_view);
    if (!popover)
        return;
    m_popover = popover;
    m_popoverTileId = entry.id;
    m_popoverKind = kind;
    if (kind == PopoverKind::stack)
        m_tiles->setShowsStack(entry.id, true);
    const QString id = entry.id;
    connect(popover, &PopoverWindow::dismissed, this, [this, id, kind, popover] {
        if (kind == PopoverKind::stack && m_tiles)
            m_tiles->setShowsStack(id, false);
        if (m_popover == popover) {
            m_popover = nullptr;
            m_popoverTileId.clear();
        }
    });
    const double scale = m_view.viewScale();
    const QRectF scaled(frame->topLeft() * scale, frame->size() * scale);
    const QRect anchor(m_view.mapToGlobal(scaled.topLeft().toPoint()), scaled.size().toSize());
    // Outside the settings preview the popover takes the focus, as the app comes to the front.
    popover->popUp(anchor, m_view.effectivePosition(), !m_view.isPreview());
}

// --- Store and launch changes -------------------------------------------------------------------

void DockEntryController::entriesChanged()
{
    if (!m_tiles)
        return;
    QSet<QString> ids;
    for (const DockEntry& entry : m_view.shownEntries())
        ids.insert(entry.id);
    m_tiles->retainTiles(ids);
    // A popover lives as long as its tile: an unpinned app that quits, a tile that was pinned
    // (and got a new id) or removed takes its popover with it.
    if (m_popover && !ids.contains(m_popoverTileId))
        closePopover();
    if (m_press && !ids.contains(m_press->entryId) && !m_press->dragging)
        m_press.reset();
}

void DockEntryController::launchingChanged()
{
    if (!m_tiles)
        return;
    const QSet<QString> now = m_launching.launching();
    for (const DockEntry& entry : m_view.shownEntries()) {
        const auto* app = entry.content.asApp();
        if (!app)
            continue;
        const bool was = m_launchingPaths.contains(app->path);
        const bool is = now.contains(app->path);
        if (was != is)
            m_tiles->setBouncing(entry.id, is);
    }
    m_launchingPaths = now;
}

} // namespace orvik
