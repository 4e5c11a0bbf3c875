#include "dock/stacks/ShelfDragSource.h"

#include "dock/stacks/FileDrag.h"
#include "widgets/ShelfStore.h"

#include <QPointer>
#include <QTimer>

namespace orvik {

ShelfDragSource::ShelfDragSource(ShelfStore& shelf, IconCache& icons, std::function<bool()> removeAfterDrag)
    : m_shelf(shelf)
    , m_icons(icons)
    , m_removeAfterDrag(std::move(removeAfterDrag))
{}

void ShelfDragSource::drag(QWidget* source, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    // Copied: the drag may end with the view that holds this source gone.
    ShelfStore* shelf = &m_shelf;
    const std::function<bool()> removeAfterDrag = m_removeAfterDrag;
    const Qt::DropAction action = FileDrag::exec(source, urls, FileDrag::Origin::shelf, m_icons);
    if (action == Qt::IgnoreAction)
        return;
    // After the drag's own end handling, as the receiver may still be fetching the files.
    QTimer::singleShot(0, shelf, [shelf, action, urls, removeAfterDrag] {
        applyDragEnd(*shelf, action, urls, removeAfterDrag && removeAfterDrag());
    });
}

void ShelfDragSource::applyDragEnd(ShelfStore& shelf, Qt::DropAction action, const QList<QUrl>& urls,
                                   bool removeAfterDrag)
{
    if (action == Qt::IgnoreAction)
        return;
    if (removeAfterDrag || action == Qt::MoveAction)
        shelf.removeItems(urls);
    shelf.pruneMissing();
}

} // namespace orvik
