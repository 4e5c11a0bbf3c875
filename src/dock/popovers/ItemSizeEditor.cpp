/*
 * Builds and drives the size editor for one dock item. Two slider rows read the item's current
 * scales from the store and push new scales straight back through setItemSize. A proportions
 * checkbox and a Reset button sit below them. Store changes and slider releases both call refresh,
 * which re-reads every row not being dragged and enables Reset only while the item has a scale of
 * its own. The checkbox mirrors one defaults key: its toggles go out through setKeepProportions
 * and return through the defaults' changed signal into refreshLock.
 */
#include "dock/popovers/ItemSizeEditor.h"

#include "animation/AnimationTransaction.h"
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/linux/themes/Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

// Only the derived (following) scale passes through here; the scale of the slider the user moved
// comes from the slider itself.
double clampScale(double scale)
{
    return std::clamp(scale, ItemSizeEditor::minimumScale, ItemSizeEditor::maximumScale);
}

} // namespace

ItemSizeEditor::ItemSizeEditor(DockStore& store, platform::Defaults& defaults, QUuid itemID, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_itemID(itemID)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const SliderRow::Range range{minimumScale, maximumScale};
    // Each step recomputes from scales() and re-reads the lock, so the proportion uses what the
    // store holds now and a lock toggled mid-session applies on the next step.
    m_widthRow = new SliderRow(
        QStringLiteral("Width"), QStringLiteral("arrow.left.and.right"), [this] { return scales().width; },
        [this](double width) { write(widthMoved(scales(), width, keepProportions(m_defaults))); }, range,
        std::nullopt, SliderRow::multiplierFormat, this);
    m_widthRow->setObjectName(QStringLiteral("ItemSizeEditor.width"));
    column->addWidget(m_widthRow);

    m_heightRow = new SliderRow(
        QStringLiteral("Height"), QStringLiteral("arrow.up.and.down"), [this] { return scales().height; },
        [this](double height) { write(heightMoved(scales(), height, keepProportions(m_defaults))); }, range,
        std::nullopt, SliderRow::multiplierFormat, this);
    m_heightRow->setObjectName(QStringLiteral("ItemSizeEditor.height"));
    column->addWidget(m_heightRow);

    auto* lockRow = new QHBoxLayout;
    lockRow->setContentsMargins(0, 0, 0, 0);
    m_proportionsBox = new QCheckBox(QStringLiteral("Keep proportions"), this);
    m_proportionsBox->setObjectName(QStringLiteral("ItemSizeEditor.keepProportions"));
    QFont lockFont = m_proportionsBox->font();
    lockFont.setPixelSize(12);
    m_proportionsBox->setFont(lockFont);
    // This is the only path from the box to the defaults; refreshLock blocks the box's signals
    // while it syncs, so syncing never writes back.
    connect(m_proportionsBox, &QCheckBox::toggled, this,
            [this](bool on) { setKeepProportions(m_defaults, on); });
    lockRow->addWidget(m_proportionsBox, 0, Qt::AlignVCenter);
    lockRow->addStretch(1);
    m_resetButton = new QPushButton(QStringLiteral("Reset"), this);
    m_resetButton->setObjectName(QStringLiteral("ItemSizeEditor.reset"));
    QFont resetFont = m_resetButton->font();
    resetFont.setPixelSize(11);
    m_resetButton->setFont(resetFont);
    connect(m_resetButton, &QPushButton::clicked, this, &ItemSizeEditor::reset);
    lockRow->addWidget(m_resetButton, 0, Qt::AlignVCenter);
    column->addLayout(lockRow);

    // During a drag, refresh skips the dragged row, so releasing the knob re-reads it once to snap
    // it to the stored value.
    for (SliderRow* row : {m_widthRow, m_heightRow}) {
        connect(row->slider(), &QSlider::sliderReleased, this, &ItemSizeEditor::refresh);
    }
    connect(&m_store, &DockStore::itemsChanged, this, &ItemSizeEditor::refresh);
    connect(&m_defaults, &platform::Defaults::changed, this,
            [this](const QString& domain, const QString& key) {
                // Any other domain or key changes nothing here.
                if (domain == platform::Defaults::appDomain && key == keepProportionsKey) {
                    refreshLock();
                }
            });
    refresh();
    refreshLock();
}

bool ItemSizeEditor::keepProportions(const platform::Defaults& defaults)
{
    // A key that was never set counts as on, so proportions are locked by default.
    return defaults.contains(keepProportionsKey) ? defaults.boolValue(keepProportionsKey) : true;
}

void ItemSizeEditor::setKeepProportions(platform::Defaults& defaults, bool keep)
{
    defaults.set(keepProportionsKey, keep);
}

ItemSizeEditor::Scales ItemSizeEditor::widthMoved(Scales current, double width, bool keepProportions)
{
    Scales moved{width, current.height};
    if (keepProportions) {
        // For example, current width 1.0 and height 2.0 with width moved to 1.5 gives height 2.0 ×
        // 1.5 / 1.0 = 3.0, then clamped to maximumScale. The max with 0.01 keeps a zero stored
        // width from dividing by zero.
        moved.height = clampScale(current.height * width / std::max(current.width, 0.01));
    }
    return moved;
}

ItemSizeEditor::Scales ItemSizeEditor::heightMoved(Scales current, double height, bool keepProportions)
{
    Scales moved{current.width, height};
    if (keepProportions) {
        moved.width = clampScale(current.width * height / std::max(current.height, 0.01));
    }
    return moved;
}

ItemSizeEditor::Scales ItemSizeEditor::scales() const
{
    const std::optional<DockItem> item = m_store.item(m_itemID);
    if (!item) {
        // A missing item yields the default Scales of 1.0 by 1.0.
        return {};
    }
    return {item->widthScale.value_or(1.0), item->heightScale.value_or(1.0)};
}

bool ItemSizeEditor::isCustomized() const
{
    const std::optional<DockItem> item = m_store.item(m_itemID);
    // A scale on either axis counts, so a single custom axis is enough to enable Reset.
    return item && (item->widthScale || item->heightScale);
}

void ItemSizeEditor::refresh()
{
    // The row being dragged keeps its knob where the pointer put it; its pill already shows
    // what the store holds.
    for (SliderRow* row : {m_widthRow, m_heightRow}) {
        if (!row->slider()->isSliderDown()) {
            row->refresh();
        }
    }
    m_resetButton->setEnabled(isCustomized());
}

void ItemSizeEditor::refreshLock()
{
    const bool keep = keepProportions(m_defaults);
    // Without the blocker, setChecked would emit toggled and write the same value back to the
    // defaults.
    const QSignalBlocker blocker(m_proportionsBox);
    m_proportionsBox->setChecked(keep);
    const QColor color = m_proportionsBox->palette().color(QPalette::WindowText);
    m_proportionsBox->setIcon(
        platform::Symbols::icon(keep ? QStringLiteral("link") : QStringLiteral("link.badge.plus"), color));
}

void ItemSizeEditor::write(Scales scales)
{
    m_store.setItemSize(m_itemID, scales.width, scales.height);
}

void ItemSizeEditor::reset()
{
    const QUuid id = m_itemID;
    DockStore& store = m_store;
    // Clearing both scales makes scales() fall back to 1.0 and isCustomized() false. The store's
    // itemsChanged then drives refresh, which disables Reset. The change runs inside a spring
    // animation transaction.
    AnimationTransaction::withAnimation(Animation::spring(0.3, 1.0),
                                        [&store, id] { store.setItemSize(id, std::nullopt, std::nullopt); });
}

} // namespace orvik
