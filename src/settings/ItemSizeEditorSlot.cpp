#include "settings/ItemSizeEditorSlot.h"

#include <QWidget>

namespace orvik {

QWidget* makeItemSizeEditor(DockStore& store, platform::Defaults& defaults, QUuid itemID, QWidget* parent)
{
    (void)store;
    (void)defaults;
    (void)itemID;
    auto* editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("ItemSizeEditor"));
    return editor;
}

} // namespace orvik
