/*
 * Shows the widgets page: a card that lists each widget in the dock, then a gallery with a search
 * field, one chip per category and a grid of WidgetGalleryCard, one per kind. The dock list
 * follows the store: each itemsChanged runs syncRows(), which hands m_rows the ordered ids of
 * widget items so it can make or update one DockWidgetRow each. Typing runs applyFilter() through
 * textChanged, and a chip click runs setCategory(), which also filters; applyFilter() is the
 * single place that shows or hides cards, the no-match note and the grid. filteredKinds() and
 * trimSpacesTabs() are static, so the match rules can be used without a page.
 */
#include "settings/pages/widgets/WidgetsPage.h"

#include "model/DockStore.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/layouts/AdaptiveGrid.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/pages/widgets/DockWidgetRow.h"
#include "settings/pages/widgets/WidgetGalleryCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvik {

namespace {

// The smallest column width handed to AdaptiveGrid.
constexpr int minimumColumnWidth = 196;
constexpr int widgetGridSpacing = 12;

// A category chip: its title on a capsule, filled solid while selected; the change of fill
// and weight eases out over 0.15 s.
class CategoryChip : public QAbstractButton {
public:
    CategoryChip(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
        , m_animation(new QVariantAnimation(this))
    {
        setText(text);
        setCheckable(true);
        // Auto-exclusive buttons under the same parent uncheck each other, so checking one chip
        // clears the chip that was selected.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        m_animation->setDuration(150);
        m_animation->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_selection = value.toDouble();
            update();
        });
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            m_animation->stop();
            // Starting from the current selection lets a quick re-click reverse the fade smoothly.
            m_animation->setStartValue(m_selection);
            m_animation->setEndValue(on ? 1.0 : 0.0);
            m_animation->start();
        });
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(SettingsStyle::font(12, QFont::DemiBold));
        // Text width plus 12 on each side and 2 spare; height plus 6 above and below. Measured
        // with the DemiBold font so the chip does not change size when its weight drops to Medium.
        return QSize(metrics.horizontalAdvance(text()) + 24 + 2, metrics.height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto blend = [this](const QColor& from, const QColor& to) {
            // Linear per channel, alpha included: at t = 0.5 each channel is midway between the
            // two colours.
            const float t = static_cast<float>(m_selection);
            return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                    from.greenF() + (to.greenF() - from.greenF()) * t,
                                    from.blueF() + (to.blueF() - from.blueF()) * t,
                                    from.alphaF() + (to.alphaF() - from.alphaF()) * t);
        };
        painter.fillPath(ContinuousRoundedRect::capsule(QRectF(rect())),
                         blend(SettingsStyle::white(0.85 * 0.07), SettingsStyle::primary()));
        // The weight switches at the midpoint of the fade rather than blending.
        painter.setFont(SettingsStyle::font(12, m_selection >= 0.5 ? QFont::DemiBold : QFont::Medium));
        // Selected chips take the window background for text, which reads on the solid primary
        // fill.
        painter.setPen(blend(SettingsStyle::primary(), UIPalette::windowBackground()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QVariantAnimation* m_animation;
    // 0 unselected … 1 selected.
    double m_selection = 0;
};

// The search field's rounded, faintly filled plate.
class SearchPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 10), SettingsStyle::white(0.85 * 0.06));
    }
};

} // namespace

WidgetsPage::WidgetsPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_defaults(*context.defaults)
    , m_services(context.widgets)
    , m_rowsLayout(new QVBoxLayout)
    , m_rows(m_rowsLayout)
{
    setObjectName(QStringLiteral("WidgetsPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(22);

    auto* dockCard =
        new SettingsCard(QStringLiteral("In Your Dock"), QStringLiteral("dock.rectangle"), nullptr, this);
    dockCard->setObjectName(QStringLiteral("WidgetsPage.dockCard"));
    m_emptyDock = SettingsStyle::label(QStringLiteral("No widgets yet. Pick one below."), 12, QFont::Normal,
                                       SettingsStyle::secondary(), dockCard);
    m_emptyDock->setObjectName(QStringLiteral("WidgetsPage.emptyDock"));
    dockCard->addWidget(m_emptyDock);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    dockCard->addLayout(m_rowsLayout);
    page->addWidget(dockCard);

    auto* gallery = new QVBoxLayout;
    gallery->setSpacing(12);
    gallery->addWidget(SettingsStyle::label(QStringLiteral("Add a Widget"), 15, QFont::DemiBold,
                                            SettingsStyle::primary(), this));

    auto* searchPlate = new SearchPlate(this);
    auto* searchRow = new QHBoxLayout(searchPlate);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->setSpacing(8);
    auto* glass = new QLabel(searchPlate);
    glass->setPixmap(platform::Symbols::pixmap(QStringLiteral("magnifyingglass"), 14,
                                               SettingsStyle::secondary(), devicePixelRatioF()));
    searchRow->addWidget(glass);
    m_searchField = new QLineEdit(searchPlate);
    m_searchField->setObjectName(QStringLiteral("WidgetsPage.searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search widgets"));
    m_searchField->setFrame(false);
    m_searchField->setFont(SettingsStyle::font(13));
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    searchRow->addWidget(m_searchField, 1);
    m_clearButton = new QToolButton(searchPlate);
    m_clearButton->setObjectName(QStringLiteral("WidgetsPage.clearButton"));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->setIcon(
        platform::Symbols::icon(QStringLiteral("xmark.circle.fill"), SettingsStyle::secondary()));
    m_clearButton->setIconSize(QSize(14, 14));
    m_clearButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    // Hidden until applyFilter() finds text in the field.
    m_clearButton->hide();
    searchRow->addWidget(m_clearButton);
    connect(m_searchField, &QLineEdit::textChanged, this, &WidgetsPage::applyFilter);
    // Clearing goes through setSearch(), so textChanged refilters.
    connect(m_clearButton, &QToolButton::clicked, this, [this] { setSearch(QString()); });
    gallery->addWidget(searchPlate);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const WidgetCategory category : allCases<WidgetCategory>()) {
        auto* chip = new CategoryChip(title(category), this);
        chip->setObjectName(QStringLiteral("WidgetsPage.chip.") + rawValue(category));
        // Only the chip of the starting category is checked; the others start unselected.
        chip->setChecked(category == m_category);
        connect(chip, &QAbstractButton::clicked, this, [this, category] { setCategory(category); });
        m_chips.insert(category, chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    gallery->addLayout(chips);

    m_noMatch = SettingsStyle::label({}, 12, QFont::Normal, SettingsStyle::secondary(), this);
    m_noMatch->setObjectName(QStringLiteral("WidgetsPage.noMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setContentsMargins(0, 30, 0, 30);
    m_noMatch->hide();
    gallery->addWidget(m_noMatch);

    m_grid = new AdaptiveGrid(minimumColumnWidth, widgetGridSpacing, this);
    m_grid->setObjectName(QStringLiteral("WidgetsPage.grid"));
    for (const WidgetKind kind : allCases<WidgetKind>()) {
        auto* card = new WidgetGalleryCard(m_store, kind,
                                           m_services.makeTile ? m_services.makeTile(kind) : nullptr, m_grid);
        m_cards.insert(kind, card);
        m_grid->addWidget(card);
    }
    gallery->addWidget(m_grid);
    page->addLayout(gallery);
    page->addStretch(1);

    connect(&m_store, &DockStore::itemsChanged, this, &WidgetsPage::syncRows);
    syncRows();
    // Runs once so the starting category and empty search decide which cards show before any
    // input.
    applyFilter();
}

QString WidgetsPage::trimSpacesTabs(const QString& text)
{
    // Only spaces and tabs count as blank, unlike QString::trimmed(), which also strips newlines
    // and other whitespace. Example: "  rain\t" gives "rain"; a string of only blanks gives an
    // empty string.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QList<WidgetKind> WidgetsPage::filteredKinds(const QString& search, WidgetCategory category)
{
    const QString query = trimSpacesTabs(search).toLower();
    QList<WidgetKind> kinds;
    for (const WidgetKind kind : allCases<WidgetKind>()) {
        // The all category passes every kind; any other keeps only kinds of that category.
        if (category != WidgetCategory::all && orvik::category(kind) != category)
            continue;
        // An empty query matches every kind; otherwise a case-folded substring of the title or
        // subtitle is enough. The result keeps the order of allCases.
        if (query.isEmpty() || title(kind).toLower().contains(query) ||
            subtitle(kind).toLower().contains(query))
            kinds.append(kind);
    }
    return kinds;
}

QString WidgetsPage::noMatchText(const QString& search)
{
    // Quotes the text as typed, surrounding blanks included.
    return QStringLiteral("No widgets match \"") + search + QStringLiteral("\".");
}

QString WidgetsPage::search() const
{
    return m_searchField->text();
}

void WidgetsPage::setSearch(const QString& search)
{
    // Setting only a different text avoids a textChanged, and so a refilter, when the search is
    // already equal.
    if (m_searchField->text() != search)
        m_searchField->setText(search);
}

void WidgetsPage::setCategory(WidgetCategory category)
{
    // Checking the chip first makes a call from code select the chip too; for a click the chip is
    // already checked and nothing happens.
    if (QAbstractButton* chip = m_chips.value(category); chip && !chip->isChecked())
        chip->setChecked(true);
    if (m_category == category)
        return;
    m_category = category;
    applyFilter();
}

QList<WidgetKind> WidgetsPage::shownKinds() const
{
    QList<WidgetKind> kinds;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        // isHidden() reflects the card's own hidden flag, so the answer holds even while the page
        // itself is not on screen.
        if (!it.value()->isHidden())
            kinds.append(it.key());
    }
    return kinds;
}

void WidgetsPage::syncRows()
{
    QList<QUuid> ids;
    QMap<QUuid, DockItem> items;
    // Keeps the store's order, which becomes the order of the rows.
    for (const DockItem& item : m_store.items()) {
        if (item.kind.asWidget()) {
            ids.append(item.id);
            items.insert(item.id, item);
        }
    }
    // The lambdas read items by reference, so they rely on sync() calling them before this
    // function returns.
    m_rows.sync(
        ids,
        [this, &items](const QUuid& id) {
            auto* row = new DockWidgetRow(m_store, m_defaults, m_services, items.value(id), this);
            return row;
        },
        [&items](DockWidgetRow* row, const QUuid& id) { row->setItem(items.value(id)); });
    m_emptyDock->setVisible(ids.isEmpty());
}

void WidgetsPage::applyFilter()
{
    const QString typed = m_searchField->text();
    m_clearButton->setVisible(!typed.isEmpty());
    const QList<WidgetKind> kinds = filteredKinds(typed, m_category);
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setVisible(kinds.contains(it.key()));
    // The text is set even when hidden, so the note is ready whenever the filter next finds
    // nothing.
    m_noMatch->setText(noMatchText(typed));
    m_noMatch->setVisible(kinds.isEmpty());
    // The grid hides entirely when nothing matches, leaving only the note.
    m_grid->setVisible(!kinds.isEmpty());
    // Cards were shown or hidden above, so the grid re-places the visible ones in its columns.
    m_grid->relayout();
}

} // namespace orvik
