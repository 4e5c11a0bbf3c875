#pragma once

#include <QUuid>

class QWidget;

namespace orvik {

class DockStore;

namespace platform {
class Defaults;
}

// The size editor of one item inside a settings row's popover.
QWidget* makeItemSizeEditor(DockStore& store, platform::Defaults& defaults, QUuid itemID, QWidget* parent);

} // namespace orvik
