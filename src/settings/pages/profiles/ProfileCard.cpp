/*
 * Builds the card that shows one dock profile on the Profiles page and keeps it in step with the
 * store. The card holds only the profile's id. refresh() looks the profile up again each time and
 * updates the symbol tile, name, badge, counts, miniature inputs and profile menu; it does nothing
 * when the id is gone. The private ProfileMiniature reads previewSettings() and previewAppPaths()
 * back from its card, so refresh() sets them before asking it to re-layout and repaint. Buttons
 * and menu actions call the store by id, and renaming is handed out through renameRequested.
 */
#include "settings/pages/profiles/ProfileCard.h"

#include "model/DockStore.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/TextLines.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/MiniDock.h"
#include "settings/blocks/PinnedAppPaths.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/WallpaperBackground.h"
#include "settings/blocks/WallpaperPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

// Used both by sizeHint and by the paint transform, so the reserved size and the drawn dock stay
// in step.
constexpr double miniatureScale = 0.8;
// Pixels of backdrop left on each side of the scaled dock.
constexpr int miniaturePadding = 4;

// The dock miniature on its backdrop, scaled to 0.8; not interactive.
class ProfileMiniature : public QWidget {
public:
    // The miniature is created as a child of the card it refers to, so the card reference is held
    // by a widget that lives inside that card.
    ProfileMiniature(const ProfileCard& card, IconCache& icons, QWidget* parent)
        : QWidget(parent)
        , m_card(card)
        , m_icons(icons)
    {
        // Clicks and hover pass through to the card underneath, so the miniature never takes
        // input.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        WallpaperPicture::shared().redrawOnArrival(this);
    }

    QSize sizeHint() const override
    {
        // The unscaled dock size depends on the app count, is scaled, rounded up and padded; e.g.
        // a 200×50 dock becomes 160×40, then 168×48. With the fixed size policy the layout uses
        // exactly this, so refresh() must call updateGeometry when the count changes.
        const QSizeF dock = QSizeF(MiniDock::sizeFor(int(m_card.previewAppPaths().size()))) * miniatureScale;
        return QSize(int(std::ceil(dock.width())) + 2 * miniaturePadding,
                     int(std::ceil(dock.height())) + 2 * miniaturePadding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The backdrop and dock are clipped to a rounded rectangle with radius 10, so nothing
        // paints past the corners.
        painter.setClipPath(ContinuousRoundedRect::path(rect(), 10));
        WallpaperBackground::paint(painter, rect());
        // The size is left unscaled here because the painter itself is scaled below.
        const QSizeF dock = MiniDock::sizeFor(int(m_card.previewAppPaths().size()));
        const QPointF centre = QRectF(rect()).center();
        // These three steps scale about the widget's centre: move the origin there, scale, then
        // move back. A dock centred at full size therefore stays centred at 80%.
        painter.translate(centre);
        painter.scale(miniatureScale, miniatureScale);
        painter.translate(-centre);
        // This is the top-left corner at which the full-size dock's centre falls on the widget's
        // centre.
        MiniDock::paint(painter, QPointF(centre.x() - dock.width() / 2, centre.y() - dock.height() / 2),
                        m_card.previewSettings(), m_card.previewAppPaths(), m_icons);
    }

private:
    const ProfileCard& m_card;
    IconCache& m_icons;
};

} // namespace

// Built once on first call; the list order is the order of the symbol menu.
const QStringList& ProfileCard::symbolChoices()
{
    static const QStringList symbols = {
        QStringLiteral("dock.rectangle"),      QStringLiteral("briefcase.fill"),
        QStringLiteral("gamecontroller.fill"), QStringLiteral("paintbrush.fill"),
        QStringLiteral("hammer.fill"),         QStringLiteral("music.note"),
        QStringLiteral("book.fill"),           QStringLiteral("house.fill"),
        QStringLiteral("moon.stars.fill"),     QStringLiteral("sparkles")};
    return symbols;
}

// The desktop clause is added only when desktopCount is nonzero. The item count is printed as
// given, with no check of its size.
QString ProfileCard::detailLine(qsizetype itemCount, qsizetype desktopCount)
{
    if (desktopCount == 0)
        return QString::number(itemCount) + QStringLiteral(" items");
    return QString::number(itemCount) + QStringLiteral(" items · linked to ") +
           QString::number(desktopCount) + QStringLiteral(" desktop(s)");
}

ProfileCard::ProfileCard(QUuid id, DockStore& store, IconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_store(store)
    , m_icons(icons)
{
    setObjectName(QStringLiteral("ProfileCard"));
    // Left to right the row holds the symbol tile, the name and detail column, the miniature,
    // Switch and the ellipsis menu button.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);

    m_symbolButton = new QToolButton(this);
    m_symbolButton->setObjectName(QStringLiteral("ProfileCard.symbolButton"));
    m_symbolButton->setFixedSize(36, 36);
    m_symbolButton->setIconSize(QSize(18, 18));
    // InstantPopup opens the menu on press, so the tile has no separate click action.
    m_symbolButton->setPopupMode(QToolButton::InstantPopup);
    m_symbolMenu = new QMenu(m_symbolButton);
    m_symbolMenu->setObjectName(QStringLiteral("ProfileCard.symbolMenu"));
    // The symbols themselves are the choices; their names are only for the tooltip.
    m_symbolMenu->setToolTipsVisible(true);
    // Each action captures its symbol by value and only writes it to the store. The tile itself
    // changes only when refresh() runs again.
    for (const QString& symbol : symbolChoices()) {
        QAction* action = m_symbolMenu->addAction(QString(), this,
                                                  [this, symbol] { m_store.setProfileSymbol(m_id, symbol); });
        // The actions have empty text. The symbol name is kept in data() so the aboutToShow
        // handler knows which icon to draw.
        action->setData(symbol);
        action->setToolTip(symbol);
    }
    // Ten tinted icons per card are drawn only when the menu is first opened.
    connect(m_symbolMenu, &QMenu::aboutToShow, this, [this] {
        // The isNull check makes each icon get drawn once, tinted with the primary colour at first
        // opening. Later openings skip every action.
        for (QAction* action : m_symbolMenu->actions()) {
            if (action->icon().isNull())
                action->setIcon(platform::Symbols::icon(action->data().toString(), SettingsStyle::primary()));
        }
    });
    m_symbolButton->setMenu(m_symbolMenu);
    row->addWidget(m_symbolButton);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = SettingsStyle::label(QString(), 14, QFont::DemiBold, SettingsStyle::primary(), this);
    nameRow->addWidget(m_name, 0, Qt::AlignVCenter);
    m_badge = SettingsStyle::label(QStringLiteral("Active"), 10, QFont::Bold, SettingsStyle::primary(), this);
    m_badge->setObjectName(QStringLiteral("ProfileCard.activeBadge"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(64, 199, 94, 51); border-radius: 8px; "
                                          "padding: 2px 6px; }"));
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    m_detail = SettingsStyle::label(QString(), 11, QFont::Normal, SettingsStyle::secondary(), this);
    m_detail->setObjectName(QStringLiteral("ProfileCard.detail"));
    texts->addWidget(m_detail);
    // Stretch 1 gives the text column all spare width, so the miniature and buttons keep their
    // natural sizes.
    row->addLayout(texts, 1);
    texts->setAlignment(Qt::AlignVCenter);

    // The card passes itself because the miniature reads its preview data from the card on every
    // size query and paint.
    m_miniature = new ProfileMiniature(*this, icons, this);
    row->addWidget(m_miniature, 0, Qt::AlignVCenter);

    m_switch = new QPushButton(QStringLiteral("Switch"), this);
    m_switch->setObjectName(QStringLiteral("ProfileCard.switchButton"));
    // Only the store is asked to switch. The badge, border and Switch visibility follow on the
    // next refresh().
    connect(m_switch, &QPushButton::clicked, this, [this] { m_store.activateProfile(m_id); });
    row->addWidget(m_switch);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("ProfileCard.menuButton"));
    m_menuButton->setIcon(
        platform::Symbols::icon(QStringLiteral("ellipsis.circle"), SettingsStyle::primary()));
    m_menuButton->setIconSize(QSize(18, 18));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // Left empty here; rebuildProfileMenu fills it on every refresh, because its items depend on
    // desktop links and the profile count.
    m_profileMenu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_profileMenu);
    row->addWidget(m_menuButton);

    // Runs last because refresh() touches every widget created above.
    refresh();
}

// A linear search through the store's profiles by id. It returns a copy, or nullopt once the
// profile has been deleted.
std::optional<DockProfile> ProfileCard::profile() const
{
    for (const DockProfile& profile : m_store.profiles()) {
        if (profile.id == m_id)
            return profile;
    }
    return std::nullopt;
}

bool ProfileCard::isActive() const
{
    return m_store.activeProfileID() == m_id;
}

void ProfileCard::rebuildProfileMenu(const DockProfile& profile)
{
    // Clearing first keeps each refresh from stacking duplicate actions. The new lambdas capture
    // only this and the id.
    m_profileMenu->clear();
    QAction* link = m_profileMenu->addAction(QStringLiteral("Link to This Desktop"), this,
                                             [this] { m_store.assignCurrentSpace(m_id); });
    // Linking needs desktop information, so the action is greyed out when the store reports no
    // spaces.
    link->setEnabled(m_store.spacesAvailable());
    // The unlink action is offered only while the profile has at least one linked desktop.
    if (!profile.spaceIDs.isEmpty()) {
        m_profileMenu->addAction(QStringLiteral("Remove Desktop Links"), this,
                                 [this] { m_store.clearSpaces(m_id); });
    }
    m_profileMenu->addSeparator();
    // Renaming is not done by the card; the id goes out through the signal for the page to handle.
    m_profileMenu->addAction(QStringLiteral("Rename…"), this, [this] { emit renameRequested(m_id); });
    QAction* remove =
        m_profileMenu->addAction(QStringLiteral("Delete"), this, [this] { m_store.deleteProfile(m_id); });
    // Delete is enabled only while two or more profiles exist, so this menu cannot delete the last
    // one.
    remove->setEnabled(m_store.profiles().size() >= 2);
}

void ProfileCard::refresh()
{
    // When the profile is gone the card returns early and keeps whatever it showed last.
    const std::optional<DockProfile> current = profile();
    if (!current)
        return;
    m_active = isActive();
    // Icons and style sheets are costly to make: only on a real change.
    if (current->symbol != m_shownSymbol) {
        m_shownSymbol = current->symbol;
        // White, to stand on the tile's green or translucent background set below.
        m_symbolButton->setIcon(platform::Symbols::icon(current->symbol, Qt::white));
        m_symbolButton->setToolTip(current->symbol);
    }
    // m_styledActive starts empty, so the first refresh always applies one of the two style
    // sheets. After that, a sheet is applied only when the active state flips.
    if (m_styledActive != m_active) {
        m_styledActive = m_active;
        m_symbolButton->setStyleSheet(
            m_active
                ? QStringLiteral(
                      "QToolButton { background: rgb(64, 199, 94); border-radius: 10px; border: none; }"
                      "QToolButton::menu-indicator { image: none; }")
                : QStringLiteral("QToolButton { background: rgba(255, 255, 255, 20); border-radius: 10px; "
                                 "border: none; } QToolButton::menu-indicator { image: none; }"));
    }
    // Names wider than longestName (360 px) are elided.
    setElidedText(*m_name, current->name, longestName);
    m_badge->setVisible(m_active);
    m_detail->setText(detailLine(current->items.size(), current->spaceIDs.size()));
    // The active card has no Switch button; its badge shows instead.
    m_switch->setVisible(!m_active);
    if (m_active) {
        // The active profile's own copy lags behind live edits: show the dock as it is.
        m_previewSettings = m_store.settings();
        // Only the first miniatureAppCount pinned app paths are taken for the miniature.
        m_previewPaths = pinnedAppPaths(m_store.items(), miniatureAppCount);
    } else {
        m_previewSettings = current->settings;
        m_previewPaths = pinnedAppPaths(current->items, miniatureAppCount);
    }
    // updateGeometry is needed because the miniature's sizeHint depends on the path count;
    // update() repaints it with the new settings.
    m_miniature->updateGeometry();
    m_miniature->update();
    // Rebuilt on every refresh so the Delete enablement and the unlink action track the store.
    rebuildProfileMenu(*current);
    // Repaints the card's own border, which depends on m_active.
    update();
}

void ProfileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousRoundedRect::path(rect(), 14), UIPalette::cardBackground());
    // When active the border is accent at 60% alpha and 1.5 px wide; otherwise it is white at 7%
    // alpha and 1 px wide.
    QColor border = m_active ? UIPalette::accent() : QColor(Qt::white);
    border.setAlphaF(m_active ? 0.6f : 0.07f);
    const double width = m_active ? 1.5 : 1;
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // The path is inset by half the pen width so the whole stroke lies inside the widget, and the
    // radius shrinks by the same amount. For example, when active the inset is 0.75 and the radius
    // is 13.25, so the stroke follows the filled shape's edge.
    painter.drawPath(ContinuousRoundedRect::path(
        QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 14 - width / 2));
}

} // namespace orvik
