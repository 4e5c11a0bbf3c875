/*
 * Builds the Icons page from three cards: the shape picker, a grid of one CustomIconCell per
 * pinned app, and the icon-pack row with its path label and buttons. The page keeps no copy of
 * settings; it reads DockStore each time. Item, custom-icon and settings changes resync the grid,
 * and icon-pack changes refresh the pack row. The pack folder comes from the platform file panel
 * and is written back to the store, whose signal then updates the label.
 */
#include "settings/pages/icons/IconsPage.h"

#include "model/DockStore.h"
#include "platform/FilePanels.h"
#include "platform/files/FileName.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/ElidedLabel.h"
#include "settings/blocks/PinnedAppPaths.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/pages/icons/CustomIconCell.h"
#include "settings/pages/icons/IconShapePicker.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

// Small secondary-coloured, word-wrapped text used under the card titles.
QLabel* explanation(const QString& text, QWidget* parent)
{
    QLabel* label = SettingsStyle::label(text, 12, QFont::Normal, SettingsStyle::secondary(), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString IconsPage::iconPackHint()
{
    return QStringLiteral("Pick a folder with files named after an app's desktop id or its name, like "
                          "\"org.gnome.Calculator.png\" or \"Calculator.png\"; every matching app uses "
                          "those icons. Custom icons you set one by one always win.");
}

IconsPage::IconsPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_icons(*context.icons)
    , m_panels(*context.filePanels)
{
    setObjectName(QStringLiteral("IconsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The picker is parented to the card and added to it, so the card's layout holds it.
    auto* shape =
        new SettingsCard(QStringLiteral("Icon Shape"), QStringLiteral("circle.square"), nullptr, this);
    m_shapePicker = new IconShapePicker(m_store, m_icons, shape);
    shape->addWidget(m_shapePicker);
    column->addWidget(shape);

    auto* custom = new SettingsCard(QStringLiteral("Custom Icons"),
                                    QStringLiteral("photo.on.rectangle.angled"), nullptr, this);
    custom->addWidget(
        explanation(QStringLiteral("Click an app and pick any image (PNG, ICNS, JPG) as its icon."), custom));
    auto* grid = new QWidget(custom);
    grid->setObjectName(QStringLiteral("IconsPage.customIconGrid"));
    auto* gridLayout = new AdaptiveGridLayout(86, 10, 12, grid);
    // Cells are kept per app path, so a path keeps its existing cell while the grid is resynced.
    m_cells = std::make_unique<KeyedWidgetList<QString, CustomIconCell, AdaptiveGridLayout>>(gridLayout);
    custom->addWidget(grid);
    column->addWidget(custom);

    auto* pack =
        new SettingsCard(QStringLiteral("Icon Pack"), QStringLiteral("shippingbox.fill"), nullptr, this);
    pack->addWidget(explanation(iconPackHint(), pack));
    auto* row = new QHBoxLayout;
    auto* folder = new QLabel(pack);
    folder->setPixmap(platform::Symbols::pixmap(QStringLiteral("folder.fill"), 14, SettingsStyle::secondary(),
                                                devicePixelRatioF()));
    row->addWidget(folder);
    m_packPath = new ElidedLabel(Qt::ElideMiddle, pack);
    m_packPath->setObjectName(QStringLiteral("IconsPage.packPath"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_packPath->setFont(mono);
    SettingsStyle::setLabelColor(*m_packPath, SettingsStyle::primary());
    row->addWidget(m_packPath, 1);
    m_removePack = new QPushButton(QStringLiteral("Remove"), pack);
    m_removePack->setObjectName(QStringLiteral("IconsPage.removePackButton"));
    // Clearing the path only writes the store; the label and this button update through
    // iconPackPathChanged and refresh.
    connect(m_removePack, &QPushButton::clicked, this, [this] { m_store.setIconPackPath(std::nullopt); });
    row->addWidget(m_removePack);
    auto* choose = new QPushButton(QStringLiteral("Choose Folder…"), pack);
    choose->setObjectName(QStringLiteral("IconsPage.chooseFolderButton"));
    // The default button, so Enter opens the folder panel.
    choose->setDefault(true);
    connect(choose, &QPushButton::clicked, this, &IconsPage::chooseIconPack);
    row->addWidget(choose);
    pack->addLayout(row);
    column->addWidget(pack);

    // Extra height stays below the content.
    column->addStretch(1);

    // Any of these three changes can alter which apps are pinned or how their icons look, so the
    // grid is resynced.
    connect(&m_store, &DockStore::itemsChanged, this, &IconsPage::syncCells);
    connect(&m_store, &DockStore::customIconsChanged, this, &IconsPage::syncCells);
    connect(&m_store, &DockStore::settingsChanged, this, &IconsPage::syncCells);
    connect(&m_store, &DockStore::iconPackPathChanged, this, &IconsPage::refresh);
    // Both run once here so the page is filled before any store signal arrives.
    syncCells();
    refresh();
}

IconsPage::~IconsPage() = default;

void IconsPage::syncCells()
{
    // The same app pinned twice would give two identical keys; removing duplicates leaves one cell
    // per path.
    QStringList paths = pinnedAppPaths(m_store.items());
    paths.removeDuplicates();
    // The first lambda builds a new cell for a path, the second refreshes an existing cell,
    // ignoring its path argument.
    m_cells->sync(
        paths, [this](const QString& path) { return new CustomIconCell(path, m_store, m_icons, m_panels); },
        [](CustomIconCell* cell, const QString&) { cell->refresh(); });
}

void IconsPage::refresh()
{
    const std::optional<QString>& path = m_store.iconPackPath();
    // Without a pack the label says so instead of showing an empty path.
    m_packPath->setFullText(path ? platform::homeAbbreviated(*path, QDir::homePath())
                                 : QStringLiteral("No pack selected"));
    // Remove is offered only while a pack is set.
    m_removePack->setVisible(path.has_value());
}

void IconsPage::chooseIconPack()
{
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Choose Icon Pack");
    request.prompt = QStringLiteral("Use as Icon Pack");
    request.choosesDirectories = true;
    // The panel's own event loop may take this page away; the store outlives it.
    DockStore& store = m_store;
    const QList<QUrl> urls = m_panels.open(request);
    // A cancelled panel returns no URLs, and a non-local URL has no folder path; both leave the
    // pack as it was.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    // cleanPath drops redundant parts such as a trailing slash: "/tmp/pack/" becomes "/tmp/pack".
    store.setIconPackPath(QDir::cleanPath(urls.first().toLocalFile()));
}

} // namespace orvik
