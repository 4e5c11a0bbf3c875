/*
 * Builds one editable row for a DockItem, with controls chosen by the item's kind, and keeps them
 * in step with a private copy of the item. The constructor creates only the widgets that kind
 * needs, so pointers for the other kinds stay null and each later method checks them. renew runs
 * refresh, which writes the copy's state into those widgets with their signals blocked, and
 * lookForApp, which asks FileWork in the background whether an app's file still exists. User edits
 * never touch the copy: they go to DockStore by id, and the new state comes back through setItem.
 * The static text helpers hold no state and are used by refresh for the labels.
 */
#include "settings/pages/items/ItemRow.h"

#include "dock/icons/AppIconWidget.h"
#include "dock/icons/CustomIcons.h"
#include "dock/icons/IconCache.h"
#include "dock/look/SliderRow.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "model/DockStore.h"
#include "painting/TextLines.h"
#include "painting/UIPalette.h"
#include "platform/AppBundle.h"
#include "platform/AppCatalog.h"
#include "platform/FilePanels.h"
#include "platform/files/FileName.h"
#include "platform/folders/FileWork.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/RemoveButton.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SymbolTile.h"
#include "widgets/TrashMonitor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvik {

namespace {

// Side of the square frame that holds each row's icon, whatever the item's kind.
constexpr int rowIconSide = 30;
// Spacer slider range, shared by the slider's setup, its saving and refresh so positions and
// widths convert the same way everywhere.
const SliderRow::Range spacerRange{ItemRow::spacerMinimum, ItemRow::spacerMaximum};

// SliderRow's multiplier text with its last character dropped; resizeText joins two of these with
// a ×.
QString scaleText(double scale)
{
    return SliderRow::multiplierFormat(scale).chopped(1);
}

// Plain transparent button in the secondary colour when the item has its default size; when
// resized, a rounded pill tinted with the accent at 12% opacity and accent-coloured text.
QString resizeButtonStyle(bool resized)
{
    if (!resized)
        return QStringLiteral(
                   "QToolButton { border: none; padding: 3px 6px; background: transparent; color: %1; }")
            .arg(SettingsStyle::secondary().name(QColor::HexArgb));
    QColor fill = UIPalette::accent();
    fill.setAlphaF(0.12f);
    return QStringLiteral(
               "QToolButton { border: none; border-radius: 10px; padding: 3px 6px; background: %1; "
               "color: %2; }")
        .arg(fill.name(QColor::HexArgb), UIPalette::accent().name());
}

} // namespace

ItemRow::ItemRow(const SettingsContext& context, const DockItem& item, QWidget* parent)
    : HoverRow(parent)
    , m_store(*context.store)
    , m_defaults(*context.defaults)
    , m_icons(*context.icons)
    , m_panels(*context.filePanels)
    , m_trash(context.widgets.trash)
    , m_item(item)
{
    setObjectName(QStringLiteral("ItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(12);

    // Drag-handle glyph; it has no behaviour of its own in this file.
    auto* handle = new QLabel(this);
    handle->setPixmap(platform::Symbols::pixmap(QStringLiteral("line.3.horizontal"), 13,
                                                SettingsStyle::tertiary(), devicePixelRatioF()));
    row->addWidget(handle);

    // The kind icon, in a 30 × 30 frame.
    const DockItem::Kind& kind = m_item.kind;
    QWidget* icon = nullptr;
    // Apps get a clickable button so their icon can be replaced; folders and the Trash get a plain
    // label that can change picture; every other kind gets a fixed symbol.
    if (const auto* app = kind.asApp()) {
        m_iconButton = new QToolButton(this);
        m_iconButton->setObjectName(QStringLiteral("ItemRow.iconButton"));
        m_iconButton->setToolTip(QStringLiteral("Choose custom icon"));
        m_iconButton->setAutoRaise(true);
        m_iconButton->setCursor(Qt::PointingHandCursor);
        m_iconButton->setStyleSheet(
            QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        m_iconButton->setFixedSize(rowIconSide, rowIconSide);
        auto* appIcon = new AppIconWidget(app->path, QSize(rowIconSide, rowIconSide), m_icons, m_iconButton);
        // The icon ignores the mouse so clicks fall through to the button under it.
        appIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        appIcon->setSettings(m_store.settings());
        // The icon widget is the context object, so this connection ends when the icon is
        // destroyed.
        connect(&m_store, &DockStore::settingsChanged, appIcon,
                [this, appIcon] { appIcon->setSettings(m_store.settings()); });
        connect(m_iconButton, &QToolButton::clicked, this, &ItemRow::chooseCustomIcon);
        icon = m_iconButton;
    } else if (kind.asFolder() || kind.isTrash()) {
        m_iconLabel = new QLabel(this);
        m_iconLabel->setObjectName(QStringLiteral("ItemRow.icon"));
        m_iconLabel->setFixedSize(rowIconSide, rowIconSide);
        if (kind.isTrash() && m_trash)
            connect(m_trash, &TrashMonitor::isFullChanged, this, &ItemRow::refreshIcon);
        // A custom icon or icon pack chosen elsewhere empties the cache: look the picture up again.
        connect(&m_icons, &IconCache::changed, this, &ItemRow::refreshIcon);
        // Draws the first picture now; later ones come from the two connections above.
        refreshIcon();
        icon = m_iconLabel;
    } else {
        // Separators keep this default; spacers and widgets replace it.
        QString symbolName = QStringLiteral("line.diagonal");
        if (kind.asSpacer())
            symbolName = QStringLiteral("arrow.left.and.right");
        else if (const auto* widget = kind.asWidget())
            symbolName = symbol(widget->kind);
        auto* frame = new QWidget(this);
        frame->setFixedSize(rowIconSide, rowIconSide);
        auto* tile = new SymbolTile(symbolName, 26, 7, frame);
        // A 26 px tile moved by 2 px sits centred in the 30 px frame: (30 − 26) / 2 = 2.
        tile->move(2, 2);
        icon = frame;
    }
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = SettingsStyle::label({}, 13, QFont::Medium, SettingsStyle::primary(), this);
    m_name->setObjectName(QStringLiteral("ItemRow.name"));
    texts->addWidget(m_name);
    m_subtitle = SettingsStyle::label({}, 11, QFont::Normal, SettingsStyle::secondary(), this);
    m_subtitle->setObjectName(QStringLiteral("ItemRow.subtitle"));
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);
    row->addSpacing(12);

    if (kind.asSpacer()) {
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("ItemRow.spacerSlider"));
        m_slider->setFixedWidth(160);
        // Positions run from 0 to the count SliderRow gives for the spacer range; valueAt and
        // positionFor convert between a position and a width.
        m_slider->setRange(0, SliderRow::positionCount(spacerRange, std::nullopt));
        connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
            // Every step saves; the id is taken before the store changes the row's copy.
            const QUuid id = m_item.id;
            m_store.setSpacerWidth(id, SliderRow::valueAt(position, spacerRange, std::nullopt));
        });
        row->addWidget(m_slider);
        m_widthLabel = SettingsStyle::label({}, 11, QFont::Normal, SettingsStyle::secondary(), this);
        m_widthLabel->setObjectName(QStringLiteral("ItemRow.spacerLabel"));
        m_widthLabel->setFixedWidth(44);
        m_widthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(m_widthLabel);
    } else if (kind.asFolder()) {
        m_sort = new QComboBox(this);
        m_sort->setObjectName(QStringLiteral("ItemRow.sortPicker"));
        m_sort->setFixedWidth(150);
        m_sort->setFont(SettingsStyle::font(11));
        {
            // Blocked while filling, so adding the first entry, which makes it current, triggers
            // nothing.
            const QSignalBlocker blocker(m_sort);
            m_sort->addItem(QStringLiteral("Date Added"),
                            QVariant::fromValue(static_cast<int>(StackSort::dateAdded)));
            m_sort->addItem(QStringLiteral("Name"), QVariant::fromValue(static_cast<int>(StackSort::name)));
            m_sort->addItem(QStringLiteral("Kind"), QVariant::fromValue(static_cast<int>(StackSort::kind)));
        }
        // activated fires only on a user's choice, not on setCurrentIndex, so refresh can set the
        // picker without saving the sort back to the store.
        connect(m_sort, &QComboBox::activated, this, [this](int index) {
            const QUuid id = m_item.id;
            m_store.setFolderSort(id, static_cast<StackSort>(m_sort->itemData(index).toInt()));
        });
        row->addWidget(m_sort);
    }

    // Spacers and separators get no resize button, so m_resize stays null for them and showSize
    // does nothing.
    if (!kind.asSpacer() && !kind.isSeparator()) {
        m_resize = new QToolButton(this);
        m_resize->setObjectName(QStringLiteral("ItemRow.resizeButton"));
        m_resize->setToolTip(QStringLiteral("Resize this item"));
        m_resize->setCursor(Qt::PointingHandCursor);
        m_resize->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_resize->setIconSize(QSize(12, 12));
        m_resize->setFont(SettingsStyle::font(10, QFont::Medium));
        connect(m_resize, &QToolButton::clicked, this, &ItemRow::showSize);
        row->addWidget(m_resize);
    }

    m_remove = new RemoveButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("ItemRow.removeButton"));
    connect(m_remove, &QToolButton::clicked, this, [this] {
        const QUuid id = m_item.id;
        m_store.removeItem(id);
    });
    // The remove button takes its alert look while the pointer is over the row.
    connect(this, &HoverRow::hoveredChanged, m_remove, &RemoveButton::setAlert);
    row->addWidget(m_remove);

    // A custom icon changes the subtitle, so the text is rebuilt.
    connect(&m_store, &DockStore::customIconsChanged, this, &ItemRow::renew);
    // An app's name comes from the installed apps, which are read on a worker.
    if (item.kind.asApp())
        connect(&platform::AppCatalog::shared(), &platform::AppCatalog::changed, this, &ItemRow::renew);
    // Fills the labels and controls for the first time and starts the first presence check.
    renew();
}

void ItemRow::setItem(const DockItem& item)
{
    // An unchanged item costs nothing: no relabelling and no new presence check.
    if (m_item == item)
        return;
    m_item = item;
    renew();
}

void ItemRow::renew()
{
    refresh();
    lookForApp();
}

double ItemRow::spacerWidth() const
{
    const auto* spacer = m_item.kind.asSpacer();
    // Non-spacers count as width 0.
    return spacer ? spacer->width : 0;
}

void ItemRow::refresh()
{
    // Names wider than longestName (360 px) are elided rather than widening the row.
    setElidedText(*m_name, displayName(m_item), longestName);
    bool custom = false;
    if (const auto* app = m_item.kind.asApp())
        custom = m_store.customIcons().contains(app->path);
    const QString line = subtitle(m_item, custom, m_appGone);
    // Set only when it differs, so an unchanged subtitle does not relayout the row.
    if (m_subtitle->text() != line)
        m_subtitle->setText(line);

    if (m_slider) {
        const double width = spacerWidth();
        // Skipped while the user drags the knob, so the saved width coming back does not pull it;
        // the label still updates.
        if (!m_slider->isSliderDown()) {
            // Without the blocker this setValue would fire valueChanged and save the width again.
            const QSignalBlocker blocker(m_slider);
            m_slider->setValue(SliderRow::positionFor(width, spacerRange, std::nullopt));
        }
        m_widthLabel->setText(widthLabel(width));
    }
    if (m_sort) {
        const int sort = static_cast<int>(m_item.kind.asFolder()->sort);
        const int index = m_sort->findData(sort);
        // findData gives the entry whose data matches the folder's sort, as stored when the picker
        // was filled.
        if (m_sort->currentIndex() != index) {
            const QSignalBlocker blocker(m_sort);
            m_sort->setCurrentIndex(index);
        }
    }
    if (m_resize) {
        const bool resized = isResized(m_item);
        m_resize->setText(resizeText(m_item));
        // Text beside the icon only when resized, e.g. "1.5×1.0"; at default size the button is
        // just the icon.
        m_resize->setToolButtonStyle(resized ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        m_resize->setIcon(
            platform::Symbols::icon(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                    resized ? UIPalette::accent() : SettingsStyle::secondary()));
        m_resize->setStyleSheet(resizeButtonStyle(resized));
        // Also records the state as a dynamic property on the button.
        m_resize->setProperty("resized", resized);
    }
}

void ItemRow::refreshIcon()
{
    // Only folders and the Trash have this label; for other kinds the method returns at once.
    if (!m_iconLabel)
        return;
    if (const auto* folder = m_item.kind.asFolder())
        m_iconLabel->setPixmap(m_icons.pixmap(folder->path, rowIconSide));
    else
        m_iconLabel->setPixmap(m_icons.trashPixmap(m_trash && m_trash->isFull(), rowIconSide));
}

QString ItemRow::displayName(const DockItem& item)
{
    switch (item.kind.which()) {
    case DockItem::Kind::Case::app: {
        QString name = platform::appDisplayName(item.kind.asApp()->path);
        // A name such as "Files.app" is shown as "Files".
        if (name.endsWith(QStringLiteral(".app")))
            name.chop(4);
        return name;
    }
    case DockItem::Kind::Case::folder:
        return platform::fileDisplayName(item.kind.asFolder()->path);
    case DockItem::Kind::Case::widget:
        return title(item.kind.asWidget()->kind);
    case DockItem::Kind::Case::spacer:
        return QStringLiteral("Spacer");
    case DockItem::Kind::Case::separator:
        return QStringLiteral("Separator");
    case DockItem::Kind::Case::trash:
        return QStringLiteral("Trash");
    }
    // Reached only for a case value outside those above.
    return {};
}

void ItemRow::lookForApp()
{
    const auto* app = m_item.kind.asApp();
    // One question at a time, a file of a mount that does not answer asking nothing more; one
    // wanted meanwhile is asked once the answer has come.
    m_lookAgain = m_lookingForApp;
    if (!app || m_lookingForApp)
        return;
    m_lookingForApp = true;
    platform::FileWork::shared().findPresence(
        {app->path}, this,
        [this, path = app->path](const QHash<QString, platform::FileWork::Presence>& found) {
            m_lookingForApp = false;
            const auto* app = m_item.kind.asApp();
            const bool gone = !found.value(path).exists;
            // The answer counts only if the row still holds an app with the same path, since
            // setItem may have replaced the item meanwhile; std::exchange gives the previous
            // value, so refresh runs only when the found-or-gone state flips.
            if (app && app->path == path && gone != std::exchange(m_appGone, gone))
                refresh();
            if (std::exchange(m_lookAgain, false))
                lookForApp();
        });
}

QString ItemRow::subtitle(const DockItem& item, bool hasCustomIcon, bool appGone)
{
    switch (item.kind.which()) {
    case DockItem::Kind::Case::app:
        if (appGone)
            return QStringLiteral("App not found");
        // The middle dot separates "App" from the custom-icon note.
        return hasCustomIcon ? QStringLiteral("App \u00B7 custom icon") : QStringLiteral("App");
    case DockItem::Kind::Case::folder:
        return QStringLiteral("Folder Stack");
    case DockItem::Kind::Case::widget:
        return QStringLiteral("Widget");
    case DockItem::Kind::Case::separator:
        return QStringLiteral("Line");
    case DockItem::Kind::Case::spacer:
        return QStringLiteral("Empty space");
    case DockItem::Kind::Case::trash:
        return QStringLiteral("Drop files to trash them");
    }
    return {};
}

bool ItemRow::isResized(const DockItem& item)
{
    // Either scale being set counts as resized, even if the other is missing.
    return item.widthScale.has_value() || item.heightScale.has_value();
}

QString ItemRow::resizeText(const DockItem& item)
{
    if (!isResized(item))
        return {};
    // A missing scale is shown as 1, so a width scale of 1.5 alone reads as 1.5 × 1.
    return scaleText(item.widthScale.value_or(1.0)) + QChar(0x00D7) +
           scaleText(item.heightScale.value_or(1.0));
}

QString ItemRow::widthLabel(double width)
{
    // Truncation goes toward zero: 31.9 gives "31 pt" and −2.5 gives "−2 pt".
    const double truncated = std::trunc(width);
    // Beyond what a 64-bit integer holds (or not a number) only a hand-edited file can go.
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2e18)
        return QStringLiteral("\u2014 pt");
    return QString::number(static_cast<long long>(truncated)) + QStringLiteral(" pt");
}

void ItemRow::chooseCustomIcon()
{
    const auto* app = m_item.kind.asApp();
    if (!app)
        return;
    // The panel runs a nested loop in which this row may go; only captured values are used after.
    const QString path = app->path;
    DockStore* store = &m_store;
    platform::FilePanels::OpenRequest request;
    request.prompt = QStringLiteral("Use as Icon");
    request.nameFilters = CustomIcons::nameFilters();
    const QList<QUrl> chosen = m_panels.open(request);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is used.
    CustomIcons::take(*store, path, chosen.first());
}

void ItemRow::showSize()
{
    // One popover at a time: while it exists, another click does nothing; the QPointer clears once
    // the popover is destroyed.
    if (m_popover || !m_resize)
        return;
    m_popover = new PopoverWindow(this);
    m_popover->setObjectName(QStringLiteral("ItemRow.popover"));
    auto* content = new QWidget;
    content->setFixedWidth(330);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    // The editor gets the item's id rather than the row's copy, so it works on the store's item.
    column->addWidget(new ItemSizeEditor(m_store, m_defaults, m_item.id, content));
    m_popover->setContent(content);
    // Placed below the resize button, using the button's on-screen rectangle.
    m_popover->popUpBelow(QRect(m_resize->mapToGlobal(QPoint(0, 0)), m_resize->size()), true);
}

} // namespace orvik
