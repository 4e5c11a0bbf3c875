/*
 * Builds the Behavior settings page as a column of cards whose controls are bound to DockSettings
 * fields in the DockStore. Switches and sliders are made by two local helpers that record them in
 * m_toggles and m_sliders. The edge tiles, the two combo boxes and the rows that depend on other
 * settings are synced by hand in refresh, which runs on every settingsChanged. Permission state is
 * cached in m_axTrusted and m_screenTrusted and re-read by a timer and on show. It decides only
 * whether the two PermissionRows are visible.
 */
#include "settings/pages/behavior/BehaviorPage.h"

#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "model/SettingsRanges.h"
#include "painting/UIPalette.h"
#include "platform/Permissions.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/CardDivider.h"
#include "settings/blocks/ChoiceTileRow.h"
#include "settings/blocks/SettingsBinding.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/pages/behavior/PermissionRow.h"
#include "system/AppLauncher.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace orvik {

namespace {

// Edge tile order: tile i stands for positions[i].
constexpr std::array<DockPosition, 3> positions = {DockPosition::bottom, DockPosition::left,
                                                   DockPosition::right};
// Combo order: item i of m_screenMode stands for screenModes[i], so the three item texts added in
// the constructor follow this order.
constexpr std::array<DockScreenMode, 3> screenModes = {DockScreenMode::primary, DockScreenMode::followMouse,
                                                       DockScreenMode::specific};

// Symbol name drawn in each edge tile; empty only for a value outside the three cases.
QString positionSymbol(DockPosition position)
{
    switch (position) {
    case DockPosition::bottom:
        return QStringLiteral("rectangle.bottomthird.inset.filled");
    case DockPosition::left:
        return QStringLiteral("rectangle.leftthird.inset.filled");
    case DockPosition::right:
        return QStringLiteral("rectangle.rightthird.inset.filled");
    }
    return {};
}

QString positionTitle(DockPosition position)
{
    switch (position) {
    case DockPosition::bottom:
        return QStringLiteral("Bottom");
    case DockPosition::left:
        return QStringLiteral("Left");
    case DockPosition::right:
        return QStringLiteral("Right");
    }
    return {};
}

// Slider value text: SliderRow::fixedFormat with 2 digits, followed by an " s" suffix.
QString seconds(double value)
{
    return SliderRow::fixedFormat(value, 2) + QStringLiteral(" s");
}

// Small secondary-colour text that wraps to the card's width.
QLabel* note(const QString& text, QWidget* parent)
{
    QLabel* label = SettingsStyle::label(text, 11, QFont::Normal, SettingsStyle::secondary(), parent);
    label->setWordWrap(true);
    return label;
}

// The title sits on the left and the stretch pushes the combo box to the right; the combo is
// reparented into the row and given a 220 px minimum width.
QWidget* pickerRow(const QString& title, QComboBox* combo, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingsStyle::label(title, 13, QFont::Normal, SettingsStyle::primary(), row));
    layout->addStretch(1);
    combo->setParent(row);
    combo->setMinimumWidth(220);
    layout->addWidget(combo);
    return row;
}

// Fallback display list when the context supplies none, in QGuiApplication's screen order; the
// display combo's indices line up with this list.
QStringList qtScreenNames()
{
    QStringList names;
    for (QScreen* screen : QGuiApplication::screens())
        names.append(screen->name());
    return names;
}

} // namespace

BehaviorPage::BehaviorPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
    , m_permissions(context.permissions ? *context.permissions : platform::Permissions::system())
    , m_openURL(context.openURL)
{
    setObjectName(QStringLiteral("BehaviorPage"));
    // Without an injected opener, URLs go through the shared AppLauncher.
    if (!m_openURL)
        m_openURL = [](const QString& url) { AppLauncher::shared().openURLString(url); };
    // The initial permission state is read here so the request rows are right from the first
    // refresh.
    m_axTrusted = m_permissions.isAccessibilityTrusted();
    m_screenTrusted = m_permissions.isScreenCaptureAllowed();
    // A plain reference for the helpers and tile lambdas below to capture.
    DockStore& store = m_store;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Switch row bound to one bool field; its object name is "BehaviorPage." plus the title, and
    // it is kept in m_toggles so refresh reaches it.
    auto toggle = [&](SettingsCard* card, const QString& title, const QString& subtitle,
                      const QString& symbol, bool DockSettings::*field) {
        auto* row = new ToggleRow(title, subtitle, symbol, settingsGetter(store, field),
                                  settingsSetter(store, field), card);
        row->setObjectName(QStringLiteral("BehaviorPage.") + title);
        card->addWidget(row);
        m_toggles.append(row);
        return row;
    };
    // Seconds slider bound to one double field, limited to the given range, stepping 0.05 and
    // labelled by seconds(); it is kept in m_sliders for refresh.
    auto slider = [&](SettingsCard* card, const QString& title, double DockSettings::*field,
                      SettingRange range) {
        auto* row =
            new SliderRow(title, QStringLiteral("timer"), settingsGetter(store, field),
                          settingsSetter(store, field), {range.minimum, range.maximum}, 0.05, seconds, card);
        row->setObjectName(QStringLiteral("BehaviorPage.") + title);
        card->addWidget(row);
        m_sliders.append(row);
        return row;
    };

    // Position: a click writes in place, so choosing the current edge again still saves.
    auto* position =
        new SettingsCard(QStringLiteral("Position"), QStringLiteral("rectangle.3.group"), nullptr, this);
    // The getter returns the index of the stored edge in positions, or -1 when none matches.
    m_positions = new ChoiceTileRow(
        [&store] {
            for (int i = 0; i < int(positions.size()); ++i) {
                if (positions.at(i) == store.settings().position)
                    return i;
            }
            return -1;
        },
        [&store](int index) {
            store.mutateSettings(
                [index](DockSettings& settings) { settings.position = positions.at(index); });
        },
        position);
    m_positions->setObjectName(QStringLiteral("BehaviorPage.positions"));
    for (DockPosition edge : positions) {
        ChoiceTile::Look look;
        look.miniatureHeight = 28;
        look.verticalPadding = 12;
        m_positions->addTile(
            positionTitle(edge), look, [&store, edge](QPainter& painter, const QRectF& frame) {
                // Each paint reads the stored edge, so only the selected tile's symbol takes the
                // accent colour; refresh redraws every miniature after a change.
                const bool selected = store.settings().position == edge;
                const int side = 28;
                const QPixmap symbol = platform::Symbols::pixmap(
                    positionSymbol(edge), side, selected ? UIPalette::accent() : SettingsStyle::secondary(),
                    painter.device()->devicePixelRatioF());
                // A 28 px symbol, centred horizontally and aligned to the frame's top edge,
                // rendered at the device's pixel ratio.
                painter.drawPixmap(QPointF(frame.center().x() - side / 2.0, frame.top()), symbol);
            });
    }
    position->addWidget(m_positions);
    position->addWidget(note(
        QStringLiteral("On the left or right, wide widgets switch to a compact square version."), position));
    column->addWidget(position);

    // Auto-hide.
    auto* autoHide =
        new SettingsCard(QStringLiteral("Auto-Hide"), QStringLiteral("eye.slash"), nullptr, this);
    toggle(autoHide, QStringLiteral("Automatically hide the dock"),
           QStringLiteral(
               "Move the pointer to the screen edge to reveal it; stays out of the way of full-size windows"),
           QStringLiteral("rectangle.bottomhalf.inset.filled"), &DockSettings::autoHide);
    // Kept so refresh can hide it while auto-hide is off.
    m_revealDelay = slider(autoHide, QStringLiteral("Reveal delay"), &DockSettings::autoHideDelay,
                           SettingsRanges::autoHideDelay);
    column->addWidget(autoHide);

    // Displays. Both pickers write only when the user picks (activated), never while being filled.
    auto* displays = new SettingsCard(QStringLiteral("Displays"), QStringLiteral("display.2"), nullptr, this);
    m_screenMode = new QComboBox;
    m_screenMode->setObjectName(QStringLiteral("BehaviorPage.screenMode"));
    m_screenMode->addItems({QStringLiteral("Main display"), QStringLiteral("Display with the pointer"),
                            QStringLiteral("Specific display")});
    // Out-of-range indices are ignored; otherwise the whole settings value is copied, its mode is
    // changed, and it is written back.
    connect(m_screenMode, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(screenModes.size()))
            return;
        DockSettings settings = m_store.settings();
        settings.screenMode = screenModes.at(index);
        m_store.setSettings(std::move(settings));
    });
    displays->addWidget(pickerRow(QStringLiteral("Show dock on"), m_screenMode, displays));

    // Display names are read once, here; refresh and the display combo both index into this list.
    m_screenNames = context.screenNames ? context.screenNames() : qtScreenNames();
    m_display = new QComboBox;
    m_display->setObjectName(QStringLiteral("BehaviorPage.display"));
    {
        // Filled with signals blocked and left with no selection; refresh then selects the stored
        // name.
        const QSignalBlocker blocker(m_display);
        m_display->addItems(m_screenNames);
        m_display->setCurrentIndex(-1);
    }
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        // The check is against the same list that filled the box, so index i is m_screenNames[i].
        if (index < 0 || index >= m_screenNames.size())
            return;
        DockSettings settings = m_store.settings();
        settings.screenName = m_screenNames.at(index);
        m_store.setSettings(std::move(settings));
    });
    // Kept so refresh can show it only in the specific-display mode.
    m_displayRow = pickerRow(QStringLiteral("Display"), m_display, displays);
    displays->addWidget(m_displayRow);
    // This slider and its note are shown only while the dock follows the pointer.
    m_switchDelay = slider(displays, QStringLiteral("Switch delay"), &DockSettings::screenSwitchDelay,
                           SettingsRanges::screenSwitchDelay);
    m_switchDelayText =
        note(QStringLiteral("Hold the pointer at the dock edge of another display for this long and the "
                            "dock slides over to it."),
             displays);
    displays->addWidget(m_switchDelayText);
    column->addWidget(displays);

    // Interactions.
    auto* interactions =
        new SettingsCard(QStringLiteral("Interactions"), QStringLiteral("hand.tap"), nullptr, this);
    toggle(interactions, QStringLiteral("Bounce when opening"),
           QStringLiteral("The icon bounces until the app finishes launching"),
           QStringLiteral("arrow.up.and.down"), &DockSettings::bounceOnLaunch);
    interactions->addWidget(cardDivider(interactions));
    toggle(interactions, QStringLiteral("Open files dropped on an icon with that app"),
           QStringLiteral("Drop on a folder to move, on the Trash to move to the Trash"),
           QStringLiteral("doc.on.doc"), &DockSettings::openFilesOnDrop);
    interactions->addWidget(cardDivider(interactions));
    toggle(interactions, QStringLiteral("Window previews"),
           QStringLiteral("Hover a running app to see its open windows; click one to bring it forward"),
           QStringLiteral("rectangle.on.rectangle"), &DockSettings::windowPreviews);
    // Visible only while window previews are on and screen capture is not allowed; its button asks
    // for access and opens the settings pane.
    m_screenRow = new PermissionRow(
        QStringLiteral("Screen Recording access needed"), false, [this] { requestScreenRecording(); },
        interactions);
    m_screenRow->setObjectName(QStringLiteral("BehaviorPage.screenRecordingRow"));
    interactions->addWidget(m_screenRow);
    interactions->addWidget(cardDivider(interactions));
    toggle(interactions, QStringLiteral("Notification badges"),
           QStringLiteral("Shows unread counts, like the \"3\" on a mail app"), QStringLiteral("app.badge"),
           &DockSettings::showBadges);
    // Visible while badges or previews are on and accessibility is not trusted.
    m_accessibilityRow = new PermissionRow(
        QStringLiteral("Accessibility access needed"), false, [this] { requestAccessibility(); },
        interactions);
    m_accessibilityRow->setObjectName(QStringLiteral("BehaviorPage.accessibilityRow"));
    interactions->addWidget(m_accessibilityRow);
    column->addWidget(interactions);

    // Extra height stays below the content.
    column->addStretch(1);

    // Started here and polls every permissionInterval ms (2000), so a grant made outside the page
    // hides its request row.
    m_timer = new QTimer(this);
    m_timer->setInterval(permissionInterval);
    connect(m_timer, &QTimer::timeout, this, &BehaviorPage::refreshPermissions);
    m_timer->start();

    // Every store change re-syncs the whole page; the direct call syncs the controls before the
    // page is first shown.
    connect(&m_store, &DockStore::settingsChanged, this, &BehaviorPage::refresh);
    refresh();
}

void BehaviorPage::refresh()
{
    // Re-reads every control from the current settings; it does not write to the store.
    const DockSettings& settings = m_store.settings();
    m_positions->refresh();
    // Miniatures paint from the store, so each one is redrawn to move the accent to the new edge.
    for (ChoiceTile* tile : m_positions->tiles())
        tile->refreshMiniature();
    for (ToggleRow* row : std::as_const(m_toggles))
        row->refresh();
    for (SliderRow* row : std::as_const(m_sliders))
        row->refresh();
    m_revealDelay->setVisible(settings.autoHide);

    {
        const QSignalBlocker blocker(m_screenMode);
        // Stays -1, clearing the selection, when the stored mode is none of the three.
        int mode = -1;
        for (int i = 0; i < int(screenModes.size()); ++i) {
            if (screenModes.at(i) == settings.screenMode)
                mode = i;
        }
        m_screenMode->setCurrentIndex(mode);
    }
    {
        // A stored name that no display has shows no selection, and stays stored.
        const QSignalBlocker blocker(m_display);
        // indexOf gives -1 for an empty or unlisted name, which clears the box; signals are
        // blocked, so this selection is never written back.
        m_display->setCurrentIndex(int(m_screenNames.indexOf(settings.screenName)));
    }
    // The display row only matters in the specific mode; the switch delay and its note only in the
    // follow-pointer mode.
    m_displayRow->setVisible(settings.screenMode == DockScreenMode::specific);
    const bool follows = settings.screenMode == DockScreenMode::followMouse;
    m_switchDelay->setVisible(follows);
    m_switchDelayText->setVisible(follows);
    updatePermissionRows();
}

void BehaviorPage::updatePermissionRows()
{
    const DockSettings& settings = m_store.settings();
    // Each row needs a feature that is on and a permission that is missing.
    m_screenRow->setVisible(settings.windowPreviews && !m_screenTrusted);
    m_accessibilityRow->setVisible((settings.showBadges || settings.windowPreviews) && !m_axTrusted);
}

// Re-reads both permissions and updates only the request rows; nothing is written to the store.
void BehaviorPage::refreshPermissions()
{
    m_axTrusted = m_permissions.isAccessibilityTrusted();
    m_screenTrusted = m_permissions.isScreenCaptureAllowed();
    updatePermissionRows();
}

void BehaviorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Permissions may have changed while the page was hidden, so they are read at once instead of
    // waiting for the timer.
    refreshPermissions();
}

void BehaviorPage::requestScreenRecording()
{
    // Asks for screen capture, then opens screenRecordingPane through m_openURL.
    m_permissions.requestScreenCapture();
    m_openURL(screenRecordingPane);
}

void BehaviorPage::requestAccessibility()
{
    m_permissions.requestAccessibility();
}

} // namespace orvik
