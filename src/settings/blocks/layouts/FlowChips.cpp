/*
 * Builds the chip widgets of FlowChips and keeps them in step with its string list. setItems
 * stores the list and hands it to a KeyedWidgetList over a FlowLayout. That list makes a Chip only
 * for strings that have no chip yet and leaves existing chips untouched. Each chip shows the label
 * callback's text for its string, and its button passes the string to the remove callback.
 * Clicking the button never changes the stored list here; the chips change only when setItems is
 * called again.
 */
#include "settings/blocks/layouts/FlowChips.h"

#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace orvik {

namespace {

// One chip: its label and remove button on a faint capsule.
class Chip : public QWidget {
public:
    Chip(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        label = SettingsStyle::label(text, 11, QFont::Medium, SettingsStyle::primary(), this);
        row->addWidget(label);
        remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("FlowChips.removeButton"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(platform::Symbols::icon(QStringLiteral("xmark"), SettingsStyle::primary()));
        remove->setIconSize(QSize(8, 8));
        remove->setFixedSize(12, 12);
        remove->setStyleSheet(
            QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        row->addWidget(remove);
    }

    QLabel* label = nullptr;
    QToolButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The capsule spans the whole widget rect, so both ends stay fully round at whatever
        // height the label and button give the row.
        painter.fillPath(ContinuousRoundedRect::capsule(QRectF(rect())), SettingsStyle::white(0.85 * 0.07));
    }
};

} // namespace

FlowChips::FlowChips(Label label, Remove onRemove, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_onRemove(std::move(onRemove))
    , m_flow(new FlowLayout(6, 6, this))
    , m_chips(m_flow)
{
    // As high as its lines for the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width set, a parent layout asks for the wrapped height at the width it
    // offers. Without it, the widget would be sized from the one-line sizeHint and the wrapped
    // lines would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowChips::setItems(const QStringList& items)
{
    m_items = items;
    // A duplicate string gets its own chip, because a key's existing chip is claimed by its first
    // occurrence. chip(item) then returns only the first of them.
    m_chips.sync(
        items,
        [this](const QString& item) -> QWidget* {
            // When no Label callback is set, the chip shows the string itself.
            auto* chip = new Chip(m_label ? m_label(item) : item, this);
            chip->setObjectName(QStringLiteral("FlowChips.chip"));
            chip->setProperty("item", item);
            // The string is captured, not the chip: the chip may be gone when the handler runs.
            connect(chip->remove, &QToolButton::clicked, this, [this, item] {
                if (m_onRemove)
                    m_onRemove(item);
            });
            return chip;
        },
        [](QWidget*, const QString&) {});
}

} // namespace orvik
