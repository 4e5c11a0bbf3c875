/*
 * Builds the Themes page: a grid of seven built-in presets plus a Surprise Me card, and a grid of
 * the store's saved themes that syncSavedThemes keeps matched to the store. Each card's preview is
 * computed on every paint. It copies the store's current settings, applies the preset or saved
 * theme, and draws a mini dock from the cached m_appPaths, so store changes only need
 * refreshPreviews to repaint. Which card is marked selected comes from one string in Defaults
 * under lastThemeKey: a preset's raw value, a saved theme's uuid text, or empty after Surprise Me.
 * setLastTheme writes it and refreshSelection re-marks the cards.
 */
#include "settings/pages/themes/ThemesPage.h"

#include "model/DockStore.h"
#include "model/RawValueEnum.h"
#include "model/ThemeLook.h"
#include "model/UuidText.h"
#include "platform/files/Defaults.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/MiniDock.h"
#include "settings/blocks/PinnedAppPaths.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/pages/themes/ThemeCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace orvik {

namespace {

// Fixes the order of the built-in cards in the grid.
constexpr std::array<DockThemePreset, 7> presets = {
    DockThemePreset::graphite, DockThemePreset::glass, DockThemePreset::midnight, DockThemePreset::sunset,
    DockThemePreset::ocean,    DockThemePreset::paper, DockThemePreset::neon};

// The grid's minimum column width equals ThemeCard's preferred width of 210.
constexpr int gridMinimumWidth = 210;
constexpr int gridSpacing = 14;

QLabel* heading(const QString& text, QWidget* parent)
{
    return SettingsStyle::label(text, 15, QFont::DemiBold, SettingsStyle::primary(), parent);
}

// The dice and its caption are centred together: the block is 30 + 6 + caption height tall, so
// with a 14 px caption its top sits 25 px above the area's centre.
void paintDice(QPainter& painter, const QRectF& area)
{
    const int side = 30;
    const QFont caption = SettingsStyle::font(11, QFont::Medium);
    const double captionHeight = QFontMetricsF(caption).height();
    const double top = area.center().y() - (side + 6 + captionHeight) / 2;
    const QRectF dice(area.center().x() - side / 2.0, top, side, side);
    // The soft shadow: the symbol in black at a third, spread a little.
    const QPixmap shadow = platform::Symbols::pixmap(
        QStringLiteral("dice.fill"), side + 4, QColor(0, 0, 0, 84), painter.device()->devicePixelRatioF());
    // The shadow is 4 px larger and shifted 2 px up and left, so it spreads evenly around the
    // white dice drawn on top.
    painter.drawPixmap(dice.topLeft() - QPointF(2, 2), shadow);
    painter.drawPixmap(dice.topLeft(), platform::Symbols::pixmap(QStringLiteral("dice.fill"), side, Qt::white,
                                                                 painter.device()->devicePixelRatioF()));
    painter.setFont(caption);
    painter.setPen(SettingsStyle::white(0.9));
    painter.drawText(QRectF(area.left(), dice.bottom() + 6, area.width(), captionHeight), Qt::AlignCenter,
                     QStringLiteral("Random colors that go together"));
}

} // namespace

// Any value outside the seven listed cases gives an empty string.
QString ThemesPage::presetTitle(DockThemePreset preset)
{
    switch (preset) {
    case DockThemePreset::graphite:
        return QStringLiteral("Graphite");
    case DockThemePreset::glass:
        return QStringLiteral("Glass");
    case DockThemePreset::midnight:
        return QStringLiteral("Midnight");
    case DockThemePreset::sunset:
        return QStringLiteral("Sunset");
    case DockThemePreset::ocean:
        return QStringLiteral("Ocean");
    case DockThemePreset::paper:
        return QStringLiteral("Paper");
    case DockThemePreset::neon:
        return QStringLiteral("Neon");
    }
    return {};
}

QString ThemesPage::proposedName(qsizetype savedCount)
{
    // The number is the saved count plus one; e.g. two saved themes give "My Theme 3".
    return QStringLiteral("My Theme ") + QString::number(savedCount + 1);
}

QString ThemesPage::committedName(const QString& typed)
{
    // Only spaces and tabs are trimmed from both ends; e.g. "  Dusk\t" gives "Dusk". A name that
    // is empty or all blank becomes "My Theme".
    qsizetype start = 0;
    qsizetype end = typed.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed.at(start)))
        ++start;
    while (end > start && blank(typed.at(end - 1)))
        --end;
    const QString name = typed.mid(start, end - start);
    return name.isEmpty() ? QStringLiteral("My Theme") : name;
}

ThemesPage::ThemesPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_defaults(*context.defaults)
    , m_icons(*context.icons)
    , m_appPaths(pinnedAppPaths(m_store.items(), miniatureAppCount))
{
    setObjectName(QStringLiteral("ThemesPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    column->addWidget(heading(QStringLiteral("Built-in Themes"), this));
    auto* presetGrid = new QWidget(this);
    auto* presetLayout = new AdaptiveGridLayout(gridMinimumWidth, gridSpacing, gridSpacing, presetGrid);
    for (DockThemePreset preset : presets) {
        auto* card =
            new ThemeCard(presetTitle(preset), false, [this, preset](QPainter& painter, const QRectF& area) {
                DockSettings look = m_store.settings();
                // Qualified with the namespace, because inside this member lambda an unqualified
                // applyPreset would name ThemesPage::applyPreset.
                orvik::applyPreset(preset, look);
                paintMiniDock(painter, area, look);
            });
        card->setObjectName(QStringLiteral("ThemesPage.preset.") + rawValue(preset));
        // A click goes through the member, which both applies the preset and records it as the
        // last theme.
        connect(card, &QAbstractButton::clicked, this, [this, preset] { applyPreset(preset); });
        presetLayout->addWidget(card);
        m_presetCards.append({preset, card});
    }
    // refreshSelection never touches this card, so it is never marked selected.
    m_surpriseCard = new ThemeCard(QStringLiteral("Surprise Me"), false, paintDice);
    m_surpriseCard->setObjectName(QStringLiteral("ThemesPage.surpriseMe"));
    connect(m_surpriseCard, &QAbstractButton::clicked, this, &ThemesPage::surpriseMe);
    presetLayout->addWidget(m_surpriseCard);
    column->addWidget(presetGrid);

    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("My Themes"), this));
    header->addStretch(1);
    auto* import = new SettingsButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import"),
                                      SettingsButton::Role::plain, this);
    import->setObjectName(QStringLiteral("ThemesPage.importButton"));
    connect(import, &QPushButton::clicked, this, [this] { m_store.importThemes(); });
    header->addWidget(import);
    auto* save = new SettingsButton(QStringLiteral("plus"), QStringLiteral("Save Current Look"),
                                    SettingsButton::Role::accent, this);
    save->setObjectName(QStringLiteral("ThemesPage.saveCurrentLookButton"));
    connect(save, &QPushButton::clicked, this, &ThemesPage::beginSaveCurrentLook);
    header->addWidget(save);
    column->addLayout(header);

    m_emptyText = SettingsStyle::label(
        QStringLiteral("Found a look you love? Save it, and share it with friends as a .orviktheme file."),
        12, QFont::Normal, SettingsStyle::secondary(), this);
    m_emptyText->setObjectName(QStringLiteral("ThemesPage.emptyText"));
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 255, 10); border-radius: 12px; "
                       "padding: 16px; color: rgba(255, 255, 255, 140); }"));
    column->addWidget(m_emptyText);

    m_savedGrid = new QWidget(this);
    auto* savedLayout = new AdaptiveGridLayout(gridMinimumWidth, gridSpacing, gridSpacing, m_savedGrid);
    // Saved theme cards are kept in this keyed list, inside their own adaptive grid.
    m_savedCards = std::make_unique<KeyedWidgetList<QUuid, ThemeCard, AdaptiveGridLayout>>(savedLayout);
    column->addWidget(m_savedGrid);
    m_menuHint = SettingsStyle::label(QStringLiteral("Right-click to export or delete."), 11, QFont::Normal,
                                      SettingsStyle::secondary(), this);
    column->addWidget(m_menuHint);

    // Extra height stays below the content.
    column->addStretch(1);

    connect(&m_store, &DockStore::savedThemesChanged, this, &ThemesPage::syncSavedThemes);
    connect(&m_store, &DockStore::settingsChanged, this, &ThemesPage::refreshPreviews);
    // Items change the dock's apps, so the cached paths are rebuilt before the repaint.
    connect(&m_store, &DockStore::itemsChanged, this, [this] {
        m_appPaths = pinnedAppPaths(m_store.items(), miniatureAppCount);
        refreshPreviews();
    });
    // The saved cards are created first, so the selection pass can mark them too.
    syncSavedThemes();
    refreshSelection();
}

ThemesPage::~ThemesPage() = default;

QString ThemesPage::lastTheme() const
{
    // The value may be a preset's raw value, a saved theme's uuid text, or empty.
    return m_defaults.string(lastThemeKey);
}

void ThemesPage::setLastTheme(const QString& key)
{
    m_defaults.set(lastThemeKey, key);
    // Every write is followed by re-marking the cards, so the check marks always match the stored
    // key.
    refreshSelection();
}

void ThemesPage::paintMiniDock(QPainter& painter, const QRectF& area, const DockSettings& settings) const
{
    const QSizeF size = MiniDock::sizeFor(int(m_appPaths.size()));
    // The origin places the unscaled mini dock's centre on the area's centre.
    const QPointF origin(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
    MiniDock::paint(painter, origin, settings, m_appPaths, m_icons);
}

ThemeCard* ThemesPage::presetCard(DockThemePreset preset) const
{
    // A linear search; it returns nullptr for a preset that has no card.
    for (const auto& [which, card] : m_presetCards) {
        if (which == preset)
            return card;
    }
    return nullptr;
}

std::optional<DockTheme> ThemesPage::savedTheme(QUuid id) const
{
    // It returns a copy, or nullopt once the theme has been deleted from the store.
    for (const DockTheme& theme : m_store.savedThemes()) {
        if (theme.id == id)
            return theme;
    }
    return std::nullopt;
}

void ThemesPage::applyPreset(DockThemePreset preset)
{
    m_store.applyThemePreset(preset);
    setLastTheme(rawValue(preset));
}

void ThemesPage::surpriseMe()
{
    m_store.randomizeLook();
    // An empty key matches no card, so after a random look none stays selected.
    setLastTheme(QString());
}

void ThemesPage::applySavedTheme(const DockTheme& theme)
{
    // The theme is applied over a copy of the current settings, which is then written back whole.
    // The theme's uuid text becomes the selection key.
    DockSettings settings = m_store.settings();
    applyTheme(theme, settings);
    m_store.setSettings(std::move(settings));
    setLastTheme(uuidText(theme.id));
}

void ThemesPage::beginSaveCurrentLook()
{
    if (!m_nameDialog) {
        auto* dialog =
            new NameDialog(QStringLiteral("Name your theme"), QStringLiteral("ThemesPage.nameDialog"), this);
        m_nameField = dialog->field();
        m_nameField->setObjectName(QStringLiteral("ThemesPage.nameField"));
        dialog->addCancelAndSave(QStringLiteral("ThemesPage.nameCancelButton"),
                                 QStringLiteral("ThemesPage.nameSaveButton"));
        connect(dialog, &QDialog::accepted, this, &ThemesPage::commitThemeName);
        m_nameDialog = dialog;
    }
    // The proposed name counts saved themes plus one.
    m_nameDialog->openWith(proposedName(m_store.savedThemes().size()));
}

void ThemesPage::commitThemeName()
{
    // A missing field counts as empty, so the name falls back to "My Theme".
    m_store.saveCurrentAsTheme(committedName(m_nameField ? m_nameField->text() : QString()));
}

QMenu* ThemesPage::showThemeMenu(QUuid id, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ThemesPage.themeMenu"));
    // The menu deletes itself when closed, so the returned pointer is valid only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions go back to the store by id: the theme may be gone by the time one is chosen.
    menu->addAction(QStringLiteral("Apply"), this, [this, id] {
        // Unlike clicking the card, Apply here leaves the last-theme key as it is, so the check
        // marks do not move.
        if (const std::optional<DockTheme> theme = savedTheme(id)) {
            DockSettings settings = m_store.settings();
            applyTheme(*theme, settings);
            m_store.setSettings(std::move(settings));
        }
    });
    menu->addAction(QStringLiteral("Export…"), this, [this, id] {
        if (const std::optional<DockTheme> theme = savedTheme(id))
            m_store.exportTheme(*theme);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this, [this, id] { m_store.deleteTheme(id); });
    menu->popup(globalPos);
    return menu;
}

void ThemesPage::syncSavedThemes()
{
    QList<QUuid> ids;
    for (const DockTheme& theme : m_store.savedThemes())
        ids.append(theme.id);
    // New ids get a card from the factory below, and existing ones go through the updater.
    m_savedCards->sync(
        ids,
        [this](QUuid id) {
            const std::optional<DockTheme> theme = savedTheme(id);
            // The title comes from the theme, or stays empty if the id cannot be found.
            auto* card = new ThemeCard(theme ? theme->name : QString(), false,
                                       [this, id](QPainter& painter, const QRectF& area) {
                                           // The theme is looked up again on every paint; once it
                                           // is gone, only the backdrop is drawn.
                                           const std::optional<DockTheme> current = savedTheme(id);
                                           if (!current)
                                               return;
                                           DockSettings look = m_store.settings();
                                           applyTheme(*current, look);
                                           paintMiniDock(painter, area, look);
                                       });
            card->setObjectName(QStringLiteral("ThemesPage.savedTheme"));
            // CustomContextMenu makes a right-click emit customContextMenuRequested with a
            // card-local position, which is then mapped to screen coordinates for the popup.
            card->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(card, &QAbstractButton::clicked, this, [this, id] {
                if (const std::optional<DockTheme> current = savedTheme(id))
                    applySavedTheme(*current);
            });
            connect(card, &QWidget::customContextMenuRequested, this,
                    [this, id, card](const QPoint& pos) { showThemeMenu(id, card->mapToGlobal(pos)); });
            return card;
        },
        [this](ThemeCard* card, QUuid id) {
            // Existing cards take any new name and repaint their preview.
            if (const std::optional<DockTheme> theme = savedTheme(id))
                card->setTitle(theme->name);
            card->refreshPreview();
        });
    // With no saved themes, only the explanatory text shows; otherwise the grid and the
    // right-click hint show instead.
    const bool empty = m_store.savedThemes().isEmpty();
    m_emptyText->setVisible(empty);
    m_savedGrid->setVisible(!empty);
    m_menuHint->setVisible(!empty);
    // Runs after syncing, so newly created cards get their check marks.
    refreshSelection();
}

void ThemesPage::refreshSelection()
{
    const QString last = lastTheme();
    // std::as_const keeps the range-for from detaching the Qt container.
    for (const auto& [preset, card] : std::as_const(m_presetCards))
        card->setSelected(last == rawValue(preset));
    for (const DockTheme& theme : m_store.savedThemes()) {
        // A theme without a card yet is skipped.
        if (ThemeCard* card = m_savedCards->widget(theme.id))
            card->setSelected(last == uuidText(theme.id));
    }
}

void ThemesPage::refreshPreviews()
{
    // Every preset card and saved card is repainted, since each preview reads the live settings
    // and the cached app paths.
    for (const auto& entry : std::as_const(m_presetCards))
        entry.second->refreshPreview();
    for (ThemeCard* card : m_savedCards->widgets())
        card->refreshPreview();
}

} // namespace orvik
