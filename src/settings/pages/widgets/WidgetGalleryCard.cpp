/*
 * Builds one card of the widget gallery and keeps it in step with the dock store. The constructor
 * lays out a preview plate holding a WidgetTileView, the kind's title and subtitle, and two
 * alternative action buttons, then listens to the store's item and setting changes. refresh()
 * resizes the preview from the kind's default width and height and, when the number of this kind's
 * widgets changes, swaps the plus button for the check-mark menu button and redraws its icon.
 * add() and removeOne() change the store; the pop and hover animations only feed m_popScale and
 * the tile's zoom, which updateMenuIcon() and the tile paint.
 */
#include "settings/pages/widgets/WidgetGalleryCard.h"

#include "model/DockStore.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/WidgetTileView.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// The plate's fixed height; the tile gets the same minimum height so it fills the plate
// vertically.
constexpr int previewHeight = 92;
// Side of the menu button and of its icon canvas, larger than the 26-point circle so the badge and
// the grown circle still fit.
constexpr int menuCanvas = 48;

// The dark plate behind the preview tile: a top-to-bottom grey gradient with a faint rim.
class PreviewPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
        gradient.setColorAt(1, QColor::fromRgbF(0.10f, 0.10f, 0.10f));
        painter.fillPath(ContinuousRoundedRect::path(bounds, 12), gradient);
        painter.setPen(QPen(SettingsStyle::white(0.06), 1));
        // The rim is inset half a pixel, and its radius cut by as much, so the 1-pixel pen falls
        // on whole pixels inside the filled shape.
        painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
    }
};

QString addButtonStyle(bool hovered)
{
    // Unhovered: 255 × 0.85 × 0.09 = 19.5, rounded to 20; hovered: 255 × 0.85 × 0.16 = 34.7,
    // rounded to 35.
    const int alpha = static_cast<int>(std::lround(255 * 0.85 * (hovered ? 0.16 : 0.09)));
    return QStringLiteral(
               "QToolButton { border: none; border-radius: 13px; background: rgba(255, 255, 255, %1); }")
        .arg(alpha);
}

} // namespace

WidgetGalleryCard::WidgetGalleryCard(DockStore& store, WidgetKind kind,
                                     std::unique_ptr<WidgetTilePainter> tile, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("WidgetGalleryCard"));
    // Makes Qt repaint the card when the pointer enters or leaves, which the hover border in
    // paintEvent needs.
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    m_previewPlate = new PreviewPlate(this);
    m_previewPlate->setFixedHeight(previewHeight);
    auto* plateLayout = new QHBoxLayout(m_previewPlate);
    plateLayout->setContentsMargins(0, 0, 0, 0);
    // The tile starts at 48 per icon; refresh() below sets the size that fits the kind's default
    // multiples.
    m_tile = new WidgetTileView(m_store, kind, std::move(tile), 48, m_previewPlate);
    m_tile->setObjectName(QStringLiteral("WidgetGalleryCard.preview"));
    m_tile->setShadow(true);
    m_tile->setMinimumHeight(previewHeight);
    plateLayout->addWidget(m_tile);
    column->addWidget(m_previewPlate);

    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Uses the free title() and subtitle() of WidgetKind, not members of the card.
    auto* titleLabel = SettingsStyle::label(title(kind), 13, QFont::DemiBold, SettingsStyle::primary(), this);
    titleLabel->setObjectName(QStringLiteral("WidgetGalleryCard.title"));
    texts->addWidget(titleLabel);
    // Whole, on as many lines as the card's width asks for: the grid makes a row as tall as its
    // tallest card. Two lines cut the longer descriptions short in the narrow columns.
    auto* subtitleLabel =
        SettingsStyle::label(subtitle(kind), 11, QFont::Normal, SettingsStyle::secondary(), this);
    subtitleLabel->setObjectName(QStringLiteral("WidgetGalleryCard.subtitle"));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(subtitleLabel);
    textRow->addLayout(texts, 1);
    textRow->addSpacing(4);

    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("WidgetGalleryCard.addButton"));
    m_addButton->setToolTip(QStringLiteral("Add to Dock"));
    m_addButton->setAccessibleName(QStringLiteral("Add to Dock"));
    m_addButton->setFixedSize(26, 26);
    m_addButton->setIconSize(QSize(13, 13));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setIcon(platform::Symbols::icon(QStringLiteral("plus"), SettingsStyle::primary()));
    m_addButton->setStyleSheet(addButtonStyle(false));
    // While the plus button shows, no widget of this kind is in the dock; after the add, refresh()
    // hides it and shows the menu button.
    connect(m_addButton, &QToolButton::clicked, this, &WidgetGalleryCard::add);
    textRow->addWidget(m_addButton, 0, Qt::AlignBottom);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("WidgetGalleryCard.menuButton"));
    m_menuButton->setToolTip(QStringLiteral("In your Dock"));
    m_menuButton->setAccessibleName(QStringLiteral("In your Dock"));
    m_menuButton->setFixedSize(menuCanvas, menuCanvas);
    m_menuButton->setIconSize(QSize(menuCanvas, menuCanvas));
    // InstantPopup opens the menu on press, so the check-mark button has no click action of its
    // own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"
                       " QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu = new QMenu(m_menuButton);
    m_menu->addAction(QStringLiteral("Add Another"), this, &WidgetGalleryCard::add);
    m_menu->addAction(QStringLiteral("Remove from Dock"), this, &WidgetGalleryCard::removeOne);
    m_menuButton->setMenu(m_menu);
    // The 48-point canvas leaves room for the badge and the pop; it must not push the text up.
    textRow->addWidget(m_menuButton, 0, Qt::AlignBottom);
    column->addLayout(textRow);

    // A critically damped spring of 0.25 s comes close to an ease-out of that length.
    m_hoverZoom = new QVariantAnimation(this);
    m_hoverZoom->setDuration(250);
    m_hoverZoom->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverZoom, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_tile->setZoom(value.toDouble()); });

    m_pop = new QVariantAnimation(this);
    // Every animation step repaints the check-mark icon at the new scale, since the icon is a
    // pixmap and not a painted child.
    connect(m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_popScale = value.toDouble();
        updateMenuIcon();
    });

    connect(&m_store, &DockStore::itemsChanged, this, &WidgetGalleryCard::refresh);
    connect(&m_store, &DockStore::settingsChanged, this, &WidgetGalleryCard::refresh);
    // m_shownCount starts at -1, so this first call always sets the button visibility and draws
    // the icon.
    refresh();
}

WidgetGalleryCard::~WidgetGalleryCard() = default;

double WidgetGalleryCard::previewSize(double w, double h)
{
    const double width = std::max(w, 0.01);
    const double height = std::max(h, 0.01);
    // Example: multiples 2 × 1 give min(75, 70, 48) = 48; 4 × 1 give 37.5; 1 × 2 give 35. A
    // multiple of 0 becomes 0.01, so that term is 15000 and never the smallest.
    return std::min({150.0 / width, 70.0 / height, 48.0});
}

int WidgetGalleryCard::count() const
{
    const QList<DockItem>& items = m_store.items();
    // Counts on each call from the store's current items; nothing is cached here.
    return static_cast<int>(std::count_if(items.cbegin(), items.cend(), [this](const DockItem& item) {
        const auto* widget = item.kind.asWidget();
        return widget && widget->kind == m_kind;
    }));
}

void WidgetGalleryCard::add()
{
    m_store.addWidget(m_kind);
    // The store change above has already reached refresh() if it emits itemsChanged synchronously,
    // so the pop runs on the icon the menu button now shows.
    setJustAdded(true);
    // Each add resets on its own schedule, whatever happened since.
    QTimer::singleShot(resetDelayMs, this, [this] { setJustAdded(false); });
}

void WidgetGalleryCard::removeOne()
{
    const QList<DockItem>& items = m_store.items();
    // Scans from the back, so the last widget of this kind in the dock is the one removed; with
    // none, nothing changes.
    for (qsizetype index = items.size() - 1; index >= 0; --index) {
        const auto* widget = items.at(index).kind.asWidget();
        if (widget && widget->kind == m_kind) {
            m_store.removeItem(items.at(index).id);
            // Returns at once: removeItem changes the list that items refers to.
            return;
        }
    }
}

void WidgetGalleryCard::refresh()
{
    const DockSettings& settings = m_store.settings();
    // Runs on every store change, since settings changes alter the default multiples even when the
    // count stays the same.
    m_tile->setIconSize(previewSize(settings.widgetWidth(m_kind), settings.widgetHeight(m_kind)));
    const int shown = count();
    // Visibility and the icon only change when the count does, so unrelated edits do not redraw
    // the menu icon.
    if (shown == m_shownCount)
        return;
    m_shownCount = shown;
    m_addButton->setVisible(shown == 0);
    m_menuButton->setVisible(shown > 0);
    updateMenuIcon();
}

void WidgetGalleryCard::setJustAdded(bool justAdded)
{
    if (m_justAdded == justAdded)
        return;
    m_justAdded = justAdded;
    m_pop->stop();
    // Starting from the current scale keeps a reversal mid-animation continuous instead of
    // jumping.
    m_pop->setStartValue(m_popScale);
    m_pop->setEndValue(justAdded ? 1.2 : 1.0);
    // A bouncy growth, a calm settling.
    m_pop->setEasingCurve(justAdded ? QEasingCurve(QEasingCurve::OutBack)
                                    : QEasingCurve(QEasingCurve::OutCubic));
    m_pop->setDuration(250);
    m_pop->start();
}

void WidgetGalleryCard::updateMenuIcon()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is made at the screen's pixel ratio so the circle and glyph stay sharp on
    // high-density displays.
    QPixmap canvas(QSize(menuCanvas, menuCanvas) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(menuCanvas / 2.0, menuCanvas / 2.0);
    painter.translate(centre);
    // Scales about the canvas centre, so the circle, check mark and badge all grow in place.
    painter.scale(m_popScale, m_popScale);
    painter.translate(-centre);
    const QRectF circle(centre.x() - 13, centre.y() - 13, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIPalette::accent());
    painter.drawEllipse(circle);
    const int glyph = 13;
    painter.drawPixmap(QPointF(centre.x() - glyph / 2.0, centre.y() - glyph / 2.0),
                       platform::Symbols::pixmap(QStringLiteral("checkmark"), glyph, Qt::black, ratio));
    // Clamps the -1 held before the first refresh to 0.
    const int shown = std::max(m_shownCount, 0);
    if (shown >= 2) {
        const QString text = QString::number(shown);
        const QFont font = SettingsStyle::font(9, QFont::Bold);
        const QFontMetricsF metrics(font);
        // Example: a font height of 11 and a width of 6 for "2" give a side of 17; the circle
        // spans 11 … 37, so the badge sits at x 26, y 5, and at scale 1.2 it reaches 46.8 to the
        // right and 1.2 at the top, still inside the 48-point canvas.
        const double side = std::max(metrics.height(), metrics.horizontalAdvance(text)) + 6;
        // Top-trailing corner of the circle, moved 6 right and 6 up.
        const QRectF badge(circle.right() + 6 - side, circle.top() - 6, side, side);
        painter.setBrush(UIPalette::accent());
        painter.drawEllipse(badge);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    painter.end();
    m_menuButton->setIcon(QIcon(canvas));
}

void WidgetGalleryCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverZoom->stop();
    // Starts from the tile's own zoom, so leaving mid-animation shrinks from where the growth
    // stopped.
    m_hoverZoom->setStartValue(m_tile->zoom());
    m_hoverZoom->setEndValue(hovered ? 1.06 : 1.0);
    m_hoverZoom->start();
    m_addButton->setStyleSheet(addButtonStyle(hovered));
    // Repaints the card so the border brightens or dims with the hover state.
    update();
}

void WidgetGalleryCard::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void WidgetGalleryCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void WidgetGalleryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousRoundedRect::path(bounds, 16), UIPalette::cardBackground());
    // The rim alpha is 0.85 × 0.18 when hovered and 0.85 × 0.07 otherwise, matching the add
    // button's hover change.
    painter.setPen(QPen(SettingsStyle::white(0.85 * (m_hovered ? 0.18 : 0.07)), 1));
    painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 15.5));
}

} // namespace orvik
