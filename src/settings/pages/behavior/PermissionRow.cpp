/*
 * Shows one permission's state as a coloured symbol, a title and, when the permission is not
 * granted, a button that runs the given action. The faint plate is painted behind the children in
 * paintEvent. The granted state is fixed when the row is made, because nothing here changes the
 * symbol, the colour or the button later.
 */
#include "settings/pages/behavior/PermissionRow.h"

#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"
#include "widgets/tiles/StandardColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace orvik {

PermissionRow::PermissionRow(const QString& title, bool granted, std::function<void()> action,
                             QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_granted(granted)
{
    setObjectName(QStringLiteral("PermissionRow"));
    // One colour serves the symbol, the title and the plate: green when granted, orange otherwise.
    const QColor color = standardColor(granted ? StandardColor::green : StandardColor::orange);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(platform::Symbols::pixmap(granted ? QStringLiteral("checkmark.seal.fill")
                                                        : QStringLiteral("lock.fill"),
                                                13, color, devicePixelRatioF()));
    row->addWidget(symbol);
    row->addWidget(SettingsStyle::label(title, 12, QFont::Normal, color, this));
    row->addStretch(1);
    if (!granted) {
        m_button = new QPushButton(QStringLiteral("Grant Access"), this);
        m_button->setObjectName(QStringLiteral("PermissionRow.grantButton"));
        m_button->setFont(SettingsStyle::font(11));
        // The action is moved into the slot; if it is empty, a click does nothing.
        connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        row->addWidget(m_button);
    }
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = standardColor(m_granted ? StandardColor::green : StandardColor::orange);
    // The same colour at 8% opacity, filled over the whole widget with 10 px rounded corners.
    fill.setAlphaF(0.08f);
    painter.fillPath(ContinuousRoundedRect::path(rect(), 10), fill);
}

} // namespace orvik
