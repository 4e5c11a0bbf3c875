#include "settings/blocks/CardDivider.h"

#include <QFrame>

namespace orvik {

QFrame* cardDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("CardDivider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 26));
    line->setPalette(palette);
    return line;
}

} // namespace orvik
