/*
 * Builds the popover for a stack or shelf tile: a new PopoverWindow gets a StackView for an entry
 * holding a folder, or a ShelfView. Any other kind, or a stack entry without a folder, deletes the
 * window and yields null.
 */
#include "dock/popovers/FilePopovers.h"

#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/ShelfView.h"
#include "dock/stacks/StackView.h"
#include "model/DockEntry.h"

#include <QPointer>

namespace orvik {

PopoverWindow* FilePopovers::make(DockEntryController::PopoverKind kind, const DockEntry& entry,
                                  QWidget* parent)
{
    using Kind = DockEntryController::PopoverKind;
    auto* popover = new PopoverWindow(parent);
    // The content's close callback holds only this guard, so calling it after the popover has been
    // deleted does nothing rather than touching a freed window.
    QPointer<PopoverWindow> guard(popover);
    auto close = [guard] {
        if (guard)
            guard->close();
    };
    switch (kind) {
    case Kind::stack:
        if (const auto* folder = entry.content.asFolder()) {
            popover->setContent(
                new StackView(folder->path, folder->sort, entry.itemID, close, StackView::sharedServices()));
            return popover;
        }
        break;
    case Kind::shelf:
        popover->setContent(new ShelfView(close, ShelfView::sharedServices()));
        return popover;
    case Kind::options:
        break;
    }
    delete popover;
    return nullptr;
}

} // namespace orvik
