#pragma once

class QFrame;
class QWidget;

namespace orvik {

// The thin line between the rows of a card.
QFrame* cardDivider(QWidget* parent);

} // namespace orvik
