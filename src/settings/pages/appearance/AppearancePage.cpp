/*
 * Builds the appearance page as six cards of rows, each row bound to one DockSettings field
 * through settingsGetter and settingsSetter over the shared DockStore. Three local lambdas make
 * the slider, toggle and colour rows, name them, add them to a card and record them in lists so
 * refresh can reach every one. DockStore::settingsChanged calls refresh, which pushes the current
 * values into all rows and shows or hides the rows that depend on other settings. The constructor
 * calls refresh once so the first visibility matches the store. The reset button writes
 * resetAppearance of the current settings back through setSettings.
 */
#include "settings/pages/appearance/AppearancePage.h"

#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "model/SettingsRanges.h"
#include "painting/DockColors.h"
#include "settings/blocks/CardDivider.h"
#include "settings/blocks/ColorRow.h"
#include "settings/blocks/SettingsBinding.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/pages/appearance/IndicatorStylePicker.h"
#include "settings/pages/appearance/StylePicker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

QString oneDecimal(double value)
{
    // Gives one decimal place, used for the border width slider, whose step is 0.5.
    return SliderRow::fixedFormat(value, 1);
}

} // namespace

QString AppearancePage::tintTitle(BackgroundStyle style)
{
    switch (style) {
    case BackgroundStyle::glass:
        return QStringLiteral("Tint");
    case BackgroundStyle::solid:
        return QStringLiteral("Color");
    case BackgroundStyle::gradient:
        // The gradient's first colour is named as a start, because the end colour row is shown
        // below it.
        return QStringLiteral("Start color");
    }
    // Reached only for a value that matches none of the cases.
    return QStringLiteral("Tint");
}

DockSettings AppearancePage::resetAppearance(const DockSettings& current)
{
    // Every field not copied below keeps its default. A new non-look field added to DockSettings
    // must also be copied here, or a reset will wipe it.
    DockSettings fresh;
    fresh.bounceOnLaunch = current.bounceOnLaunch;
    fresh.showRunningApps = current.showRunningApps;
    fresh.hideSystemDock = current.hideSystemDock;
    fresh.position = current.position;
    fresh.autoHide = current.autoHide;
    fresh.autoHideDelay = current.autoHideDelay;
    fresh.screenMode = current.screenMode;
    fresh.screenName = current.screenName;
    fresh.windowPreviews = current.windowPreviews;
    fresh.openFilesOnDrop = current.openFilesOnDrop;
    fresh.worldClockZones = current.worldClockZones;
    fresh.pomodoroMinutes = current.pomodoroMinutes;
    fresh.breakMinutes = current.breakMinutes;
    fresh.weatherCity = current.weatherCity;
    fresh.useFahrenheit = current.useFahrenheit;
    return fresh;
}

AppearancePage::AppearancePage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
{
    setObjectName(QStringLiteral("AppearancePage"));
    DockStore& store = m_store;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // `field` selects the double the row edits, `range` supplies its minimum and maximum, and
    // `step` and `format` are passed through to SliderRow unchanged when not given.
    auto slider = [&](SettingsCard* card, const QString& title, const QString& symbol,
                      double DockSettings::*field, SettingRange range,
                      std::optional<double> step = std::nullopt,
                      SliderRow::Format format = SliderRow::defaultFormat) {
        auto* row = new SliderRow(title, symbol, settingsGetter(store, field), settingsSetter(store, field),
                                  {range.minimum, range.maximum}, step, std::move(format), card);
        // Names take the form "AppearancePage." plus the title, for example "AppearancePage.Icon
        // size".
        row->setObjectName(QStringLiteral("AppearancePage.") + title);
        card->addWidget(row);
        // Each row made by these lambdas goes into a list, because refresh updates rows through
        // the lists, not one by one.
        m_sliders.append(row);
        return row;
    };
    auto toggle = [&](SettingsCard* card, const QString& title, const QString& subtitle,
                      const QString& symbol, bool DockSettings::*field) {
        auto* row = new ToggleRow(title, subtitle, symbol, settingsGetter(store, field),
                                  settingsSetter(store, field), card);
        row->setObjectName(QStringLiteral("AppearancePage.") + title);
        card->addWidget(row);
        m_toggles.append(row);
        return row;
    };
    auto color = [&](SettingsCard* card, const QString& title, CodableColor DockSettings::*field) {
        auto* row =
            new ColorRow(title, settingsGetter(store, field), settingsSetter(store, field), true, card);
        row->setObjectName(QStringLiteral("AppearancePage.") + title);
        card->addWidget(row);
        m_colors.append(row);
        return row;
    };

    // Background.
    auto* background =
        new SettingsCard(QStringLiteral("Background"), QStringLiteral("paintbrush.fill"), nullptr, this);
    // A change of style comes back through refresh, which retitles the tint row and shows or hides
    // the end colour row.
    m_stylePicker = new StylePicker(settingsGetter(store, &DockSettings::backgroundStyle),
                                    settingsSetter(store, &DockSettings::backgroundStyle), background);
    background->addWidget(m_stylePicker);
    background->addWidget(cardDivider(background));
    // The title is taken from the style at construction and updated by refresh afterwards.
    m_tint = color(background, tintTitle(store.settings().backgroundStyle), &DockSettings::tint);
    // This replaces the name the lambda derived from the title, which changes with the style, so
    // the row keeps one name under every style.
    m_tint->setObjectName(QStringLiteral("AppearancePage.tint"));
    // Kept as a member so it can be hidden together with the end colour row.
    m_endDivider = cardDivider(background);
    background->addWidget(m_endDivider);
    m_gradientEnd = color(background, QStringLiteral("End color"), &DockSettings::gradientEnd);
    column->addWidget(background);

    // Size & Layout.
    auto* size = new SettingsCard(QStringLiteral("Size & Layout"), QStringLiteral("ruler"), nullptr, this);
    slider(size, QStringLiteral("Icon size"), QStringLiteral("app"), &DockSettings::iconSize,
           SettingsRanges::iconSize);
    slider(size, QStringLiteral("Item spacing"), QStringLiteral("arrow.left.and.right"),
           &DockSettings::spacing, SettingsRanges::spacing);
    slider(size, QStringLiteral("Padding"), QStringLiteral("square.dashed"), &DockSettings::padding,
           SettingsRanges::padding);
    slider(size, QStringLiteral("Distance from edge"), QStringLiteral("arrow.up.to.line"),
           &DockSettings::bottomOffset, SettingsRanges::bottomOffset);
    column->addWidget(size);

    // Shape.
    auto* shape =
        new SettingsCard(QStringLiteral("Shape"), QStringLiteral("square.on.circle"), nullptr, this);
    slider(shape, QStringLiteral("Dock corners"), QStringLiteral("app.dashed"), &DockSettings::cornerRadius,
           SettingsRanges::cornerRadius);
    // A step of 0.5 with one-decimal labels, so values read as 0.5, 1.0, 1.5 and so on.
    slider(shape, QStringLiteral("Border width"), QStringLiteral("square"), &DockSettings::borderWidth,
           SettingsRanges::borderWidth, 0.5, oneDecimal);
    // Kept as a member so refresh can hide it while the border width is 0.
    m_borderColor = color(shape, QStringLiteral("Border color"), &DockSettings::borderColor);
    toggle(shape, QStringLiteral("Shadow"), QString(), QStringLiteral("shadow"), &DockSettings::shadow);
    column->addWidget(shape);

    // Magnification.
    auto* magnification = new SettingsCard(QStringLiteral("Magnification"),
                                           QStringLiteral("plus.magnifyingglass"), nullptr, this);
    toggle(magnification, QStringLiteral("Magnify on hover"), QStringLiteral("Try it in the preview"),
           QStringLiteral("hand.point.up.left"), &DockSettings::magnification);
    // Kept as a member so refresh can hide it while magnification is off; its values use the
    // multiplier format.
    m_magnificationScale =
        slider(magnification, QStringLiteral("Magnification"),
               QStringLiteral("arrow.up.left.and.arrow.down.right"), &DockSettings::magnificationScale,
               SettingsRanges::magnificationScale, std::nullopt, SliderRow::multiplierFormat);
    column->addWidget(magnification);

    // Indicators.
    auto* indicators =
        new SettingsCard(QStringLiteral("Indicators"), QStringLiteral("circle.fill"), nullptr, this);
    toggle(indicators, QStringLiteral("Running app indicator"), QString(), QStringLiteral("circle.fill"),
           &DockSettings::showRunningIndicator);
    // The picker gets the indicator colour once here; refresh keeps it up to date through
    // setColor.
    m_indicatorStyle = new IndicatorStylePicker(settingsGetter(store, &DockSettings::indicatorStyle),
                                                settingsSetter(store, &DockSettings::indicatorStyle),
                                                toQColor(store.settings().indicatorColor), indicators);
    indicators->addWidget(m_indicatorStyle);
    color(indicators, QStringLiteral("Indicator & separator color"), &DockSettings::indicatorColor);
    indicators->addWidget(cardDivider(indicators));
    toggle(indicators, QStringLiteral("Notification badges"), QStringLiteral("More on the Behavior page"),
           QStringLiteral("app.badge"), &DockSettings::showBadges);
    column->addWidget(indicators);

    // Widgets & Folders.
    auto* widgets = new SettingsCard(QStringLiteral("Widgets & Folders"), QStringLiteral("square.grid.2x2"),
                                     nullptr, this);
    color(widgets, QStringLiteral("Widget tile color"), &DockSettings::widgetTileColor);
    widgets->addWidget(cardDivider(widgets));
    toggle(widgets, QStringLiteral("Show folders as stacks"),
           QStringLiteral("When off, the folder icon is shown"), QStringLiteral("square.stack.3d.up.fill"),
           &DockSettings::folderStackPreview);
    column->addWidget(widgets);

    // Reset.
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    auto* reset = new SettingsButton(QStringLiteral("Reset Appearance to Defaults"),
                                     SettingsButton::Role::destructive, this);
    reset->setObjectName(QStringLiteral("AppearancePage.resetButton"));
    // The lambda reads the store's settings at click time, so the fields that are kept are the
    // ones current when the button is pressed.
    connect(reset, &QPushButton::clicked, this,
            [this] { m_store.setSettings(resetAppearance(m_store.settings())); });
    resetRow->addWidget(reset);
    column->addLayout(resetRow);

    // Extra height stays below the content.
    column->addStretch(1);

    // With the page as receiver, this connection ends when the page is destroyed.
    connect(&m_store, &DockStore::settingsChanged, this, &AppearancePage::refresh);
    // Rows are created visible; this first refresh hides the ones whose conditions do not hold
    // yet.
    refresh();
}

void AppearancePage::refresh()
{
    const DockSettings& settings = m_store.settings();
    m_stylePicker->refresh();
    m_tint->setTitle(tintTitle(settings.backgroundStyle));
    const bool gradient = settings.backgroundStyle == BackgroundStyle::gradient;
    m_endDivider->setVisible(gradient);
    m_gradientEnd->setVisible(gradient);
    // The border colour is shown only for a width above zero: 0 hides it, 0.5 shows it.
    m_borderColor->setVisible(settings.borderWidth > 0);
    m_magnificationScale->setVisible(settings.magnification);
    m_indicatorStyle->setVisible(settings.showRunningIndicator);
    // setColor repaints the tile miniatures only when the colour actually changed.
    m_indicatorStyle->setColor(toQColor(settings.indicatorColor));
    m_indicatorStyle->refresh();
    // std::as_const keeps the range-for from detaching the implicitly shared QList.
    for (SliderRow* row : std::as_const(m_sliders))
        row->refresh();
    for (ToggleRow* row : std::as_const(m_toggles))
        row->refresh();
    for (ColorRow* row : std::as_const(m_colors))
        row->refresh();
}

} // namespace orvik
