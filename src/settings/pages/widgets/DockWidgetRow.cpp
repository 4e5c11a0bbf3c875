/*
 * Builds the Widgets-page row for one dock widget and, on demand, its "Customize" popover. The
 * constructor lays out the kind's symbol, title and category, then the "Customize" and remove
 * buttons. Removing hands the item's id to the store. `showOptions` opens at most one popover at a
 * time, anchored under the "Customize" button, and fills it with what `optionsContent` builds.
 * `FittedScrollArea` wraps that content and sets its own fixed size from the content's needs each
 * time the content's layout changes.
 */
#include "settings/pages/widgets/DockWidgetRow.h"

#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "model/DockStore.h"
#include "model/WidgetCategory.h"
#include "settings/blocks/RemoveButton.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SymbolTile.h"
#include "settings/blocks/WidgetTileView.h"
#include "settings/pages/widgets/WidgetExtraSettings.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

// The popover's scroll area, as wide as its content needs (360 at least) and as tall as its
// content up to 520; it fits itself again whenever the content's layout changes (a city added,
// "Reset Size" appearing), and the popover around it follows.
class FittedScrollArea : public QScrollArea {
public:
    // Least width of the popover's content area, even when the content asks for less.
    static constexpr int preferredWidth = 360;
    // Content taller than this is cut to this height and scrolls.
    static constexpr int heightLimit = 520;

    using QScrollArea::QScrollArea;

    // Example: content needing width 300 and height 600 gets width 360; since 600 exceeds 520,
    // width becomes max(360, 300 + bar) and height 520. Content needing width 400 and height 200
    // gets 400 by 200.
    void fit()
    {
        QWidget* content = widget();
        if (!content)
            return;
        // The bar's width is measured up front; it only counts once the content is too tall and
        // the bar will show.
        const int bar = verticalScrollBar()->sizeHint().width();
        int fittedWidth = std::max(preferredWidth, content->minimumSizeHint().width());
        // Content whose height depends on its width (wrapping labels) is measured at the width
        // just chosen, so wrapped lines are counted.
        int fittedHeight = content->hasHeightForWidth() ? content->heightForWidth(fittedWidth)
                                                        : content->sizeHint().height();
        if (fittedHeight > heightLimit) {
            // The scroll bar takes its room from the content's width.
            fittedWidth = std::max(preferredWidth, content->minimumSizeHint().width() + bar);
            fittedHeight = heightLimit;
        }
        setFixedSize(fittedWidth, fittedHeight);
    }

protected:
    // The scroll area already watches its content; it hears the content's layout changes too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The fit is deferred to the event loop so it runs after the layout has handled its
        // request and reports settled sizes; with `this` as context, the call is dropped if the
        // area is destroyed first.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { fit(); });
        // Passing the event on keeps the base class's own handling of its content, such as
        // resizing.
        return QScrollArea::eventFilter(watched, event);
    }
};

// A one-pixel horizontal rule in translucent white with no border, used between popover sections.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 28); border: none;"));
    return line;
}

} // namespace

// `m_kind` falls back to the clock kind when the item isn't a widget, so the symbol, title and
// category lookups always have a kind.
DockWidgetRow::DockWidgetRow(DockStore& store, platform::Defaults& defaults,
                             const SettingsWidgetServices& services, const DockItem& item, QWidget* parent)
    : HoverRow(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_services(services)
    , m_item(item)
    , m_kind(item.kind.asWidget() ? item.kind.asWidget()->kind : WidgetKind::clock)
{
    setObjectName(QStringLiteral("DockWidgetRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(12);
    row->addWidget(new SymbolTile(symbol(m_kind), 28, 8, this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(SettingsStyle::label(title(m_kind), 13, QFont::Medium, SettingsStyle::primary(), this));
    texts->addWidget(
        SettingsStyle::label(title(category(m_kind)), 11, QFont::Normal, SettingsStyle::secondary(), this));
    row->addLayout(texts);
    // The stretch pushes the two buttons to the right edge.
    row->addStretch(1);

    m_customize = new QPushButton(QStringLiteral("Customize"), this);
    m_customize->setObjectName(QStringLiteral("DockWidgetRow.customizeButton"));
    m_customize->setFont(SettingsStyle::font(11));
    connect(m_customize, &QPushButton::clicked, this, &DockWidgetRow::showOptions);
    row->addWidget(m_customize);

    m_remove = new RemoveButton(QStringLiteral("Remove from Dock"), this);
    m_remove->setObjectName(QStringLiteral("DockWidgetRow.removeButton"));
    connect(m_remove, &QToolButton::clicked, this, &DockWidgetRow::remove);
    row->addWidget(m_remove);
    // While the row is hovered, the remove button shows its alert look.
    connect(this, &HoverRow::hoveredChanged, m_remove, &RemoveButton::setAlert);
}

void DockWidgetRow::remove()
{
    // Only the store is changed here; the row is not deleted or hidden by this method.
    m_store.removeItem(m_item.id);
}

void DockWidgetRow::showOptions()
{
    // `m_popover` is a `QPointer`, so it becomes null once the popover is destroyed; a later click
    // then opens a new one, while clicks during an open popover do nothing.
    if (m_popover)
        return;
    // Parented to the row, so the popover goes away with it.
    m_popover = new PopoverWindow(this);
    m_popover->setObjectName(QStringLiteral("DockWidgetRow.popover"));
    m_popover->setContent(optionsContent());
    // The anchor is the button's rectangle in screen coordinates, as the popover positions itself
    // globally.
    const QRect anchor(m_customize->mapToGlobal(QPoint(0, 0)), m_customize->size());
    m_popover->popUpBelow(anchor, true);
}

QWidget* DockWidgetRow::optionsContent()
{
    // The area is built without a parent and returned for the popover to hold.
    auto* scroll = new FittedScrollArea;
    scroll->setObjectName(QStringLiteral("DockWidgetRow.options"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable content widget follows the area's width; with the horizontal bar off, the width
    // comes only from `fit`.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* tile = new WidgetTileView(m_store, m_kind,
                                    m_services.makeTile ? m_services.makeTile(m_kind) : nullptr, 36, content);
    tile->setObjectName(QStringLiteral("DockWidgetRow.tile"));
    header->addWidget(tile);
    header->addWidget(
        SettingsStyle::label(title(m_kind), 14, QFont::DemiBold, SettingsStyle::primary(), content));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(divider(content));
    column->addWidget(SettingsStyle::label(QStringLiteral("This widget"), 11, QFont::DemiBold,
                                           SettingsStyle::secondary(), content));
    // The size editor is bound to this item's id, while the section below changes settings shared
    // by every widget of the kind.
    column->addWidget(new ItemSizeEditor(m_store, m_defaults, m_item.id, content));
    if (hasOptions(m_kind)) {
        column->addWidget(divider(content));
        column->addWidget(
            SettingsStyle::label(QStringLiteral("All ") + title(m_kind) + QStringLiteral(" widgets"), 11,
                                 QFont::DemiBold, SettingsStyle::secondary(), content));
        column->addWidget(new WidgetExtraSettings(m_store, m_services, m_kind, content));
    }
    scroll->setWidget(content);
    // Fitting once here gives the popover a size before it is shown; later layout changes refit
    // through the event filter.
    scroll->fit();
    return scroll;
}

} // namespace orvik
