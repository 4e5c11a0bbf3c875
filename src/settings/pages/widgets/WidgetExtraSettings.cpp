/*
 * Builds the options shared by every widget of one kind. Resizable kinds get a width and height
 * section. Weather, calendar, pomodoro, world clock and shelf get their own sections, and
 * Bluetooth and quick toggles get a note. Controls read from and write to the store's settings.
 * Each `settingsChanged` runs `refresh`, which brings every built control back in line with the
 * store. Pointers of sections not built stay null, and `refresh` checks them. Each optional
 * service (weather, calendar, shelf, pomodoro, URL opener) is checked before use, so the page
 * works without it.
 */
#include "settings/pages/widgets/WidgetExtraSettings.h"

#include "model/DockStore.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SymbolLabel.h"
#include "settings/blocks/ToggleRow.h"
#include "settings/pages/widgets/PermissionHint.h"
#include "settings/pages/widgets/WorldClockEditor.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/WeatherMonitor.h"
#include "widgets/tiles/StandardColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace orvik {

namespace {

// A small push button in the settings font, with an object name so it can be found by name.
QPushButton* smallButton(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(SettingsStyle::font(11));
    return button;
}

} // namespace

WidgetExtraSettings::WidgetExtraSettings(DockStore& store, const SettingsWidgetServices& services,
                                         WidgetKind kind, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_services(services)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("WidgetExtraSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The size section comes first, above any kind-specific section.
    if (isResizable(kind))
        buildSizeSection(column);

    // Kinds not listed get only the size section when resizable, and nothing otherwise.
    switch (kind) {
    case WidgetKind::weather:
        buildWeather(column);
        break;
    case WidgetKind::nextEvent:
        buildCalendar(column);
        break;
    case WidgetKind::bluetooth:
        column->addWidget(
            infoNote(QStringLiteral("Shows connected Bluetooth devices that report battery (headphones, "
                                    "keyboards, mice\u2026), updated about once a minute.")));
        break;
    case WidgetKind::pomodoro:
        buildPomodoro(column);
        break;
    case WidgetKind::worldClock:
        m_worldClock = new WorldClockEditor(m_store, this);
        column->addWidget(m_worldClock);
        break;
    case WidgetKind::quickToggles:
        column->addWidget(infoNote(
            QStringLiteral("The Dark Mode button switches the desktop's own dark style for every app.")));
        break;
    case WidgetKind::shelf:
        buildShelf(column);
        break;
    default:
        break;
    }

    // Connected before the first `refresh`, which sets the initial state, including whether "Reset
    // Size" shows.
    connect(&m_store, &DockStore::settingsChanged, this, &WidgetExtraSettings::refresh);
    refresh();
}

// Turns the kind's stored width range into the slider's range, so each kind has its own width
// limits.
SliderRow::Range WidgetExtraSettings::widthRange(WidgetKind kind)
{
    const SettingRange range = SettingsRanges::widgetWidth(kind);
    return {range.minimum, range.maximum};
}

// Non-finite input shows a dash. Other values are truncated toward zero, not rounded: 24.9 gives
// "24 min" and -0.5 gives "0 min".
QString WidgetExtraSettings::minutesLabel(double minutes)
{
    if (!std::isfinite(minutes))
        return QStringLiteral("\u2014 min");
    return QString::number(static_cast<long long>(std::trunc(minutes))) + QStringLiteral(" min");
}

QString WidgetExtraSettings::weatherAttributionURL()
{
    return QStringLiteral("https://open-meteo.com/");
}

// The override is keyed by the kind's raw value, so it applies to every widget of the kind;
// `insert` replaces an earlier value.
void WidgetExtraSettings::setDefaultWidth(double value)
{
    const QString key = rawValue(m_kind);
    m_store.mutateSettings(
        [&key, value](DockSettings& settings) { settings.widgetWidths.insert(key, value); });
}

void WidgetExtraSettings::setDefaultHeight(double value)
{
    const QString key = rawValue(m_kind);
    m_store.mutateSettings(
        [&key, value](DockSettings& settings) { settings.widgetHeights.insert(key, value); });
}

// Both overrides are removed in separate mutations. With neither key left, `refresh` hides the
// "Reset Size" row.
void WidgetExtraSettings::resetSize()
{
    const QString key = rawValue(m_kind);
    m_store.mutateSettings([&key](DockSettings& settings) { settings.widgetWidths.remove(key); });
    m_store.mutateSettings([&key](DockSettings& settings) { settings.widgetHeights.remove(key); });
}

void WidgetExtraSettings::buildSizeSection(QVBoxLayout* column)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(8);
    // The getter is read on every refresh and the setter stores an override for the kind. Height
    // uses the one shared `heightRange` rather than a per-kind range.
    m_widthRow = new SliderRow(
        QStringLiteral("Width"), QStringLiteral("arrow.left.and.right"),
        [this] { return m_store.settings().widgetWidth(m_kind); },
        [this](double value) { setDefaultWidth(value); }, widthRange(m_kind), std::nullopt,
        &SliderRow::multiplierFormat, this);
    m_widthRow->setObjectName(QStringLiteral("WidgetExtraSettings.widthRow"));
    section->addWidget(m_widthRow);
    m_heightRow = new SliderRow(
        QStringLiteral("Height"), QStringLiteral("arrow.up.and.down"),
        [this] { return m_store.settings().widgetHeight(m_kind); },
        [this](double value) { setDefaultHeight(value); }, heightRange, std::nullopt,
        &SliderRow::multiplierFormat, this);
    m_heightRow->setObjectName(QStringLiteral("WidgetExtraSettings.heightRow"));
    section->addWidget(m_heightRow);

    // The button sits in its own row widget so `refresh` can show or hide the whole line.
    m_resetRow = new QWidget(this);
    auto* resetLine = new QHBoxLayout(m_resetRow);
    resetLine->setContentsMargins(0, 0, 0, 0);
    resetLine->addStretch(1);
    m_resetSize = smallButton(QStringLiteral("Reset Size"),
                              QStringLiteral("WidgetExtraSettings.resetSizeButton"), m_resetRow);
    resetLine->addWidget(m_resetSize);
    connect(m_resetSize, &QPushButton::clicked, this, &WidgetExtraSettings::resetSize);
    section->addWidget(m_resetRow);
    column->addLayout(section);
}

void WidgetExtraSettings::buildWeather(QVBoxLayout* column)
{
    auto* cityRow = new QHBoxLayout;
    auto* pin = new QLabel(this);
    pin->setFixedWidth(20);
    pin->setAlignment(Qt::AlignCenter);
    pin->setPixmap(platform::Symbols::pixmap(QStringLiteral("mappin.and.ellipse"), 14,
                                             SettingsStyle::secondary(), devicePixelRatioF()));
    cityRow->addWidget(pin);
    m_cityField = new QLineEdit(this);
    m_cityField->setObjectName(QStringLiteral("WidgetExtraSettings.cityField"));
    m_cityField->setPlaceholderText(QStringLiteral("City (empty = your location)"));
    m_cityField->setFont(SettingsStyle::font(13));
    // Starts from the saved city; later store changes reach the field through `refresh`.
    m_cityField->setText(m_store.settings().weatherCity);
    cityRow->addWidget(m_cityField, 1);
    // `textEdited` fires only on user typing, not on `setText`, so `refresh` writing the field
    // never writes back into the settings. Each keystroke saves a full copy of the settings.
    connect(m_cityField, &QLineEdit::textEdited, this, [this](const QString& text) {
        DockSettings settings = m_store.settings();
        settings.weatherCity = text;
        m_store.setSettings(std::move(settings));
    });
    // Pressing Enter asks the weather service, when there is one, to refresh.
    connect(m_cityField, &QLineEdit::returnPressed, this, [this] {
        if (m_services.weather)
            m_services.weather->refresh(true);
    });
    column->addLayout(cityRow);

    m_fahrenheit = new ToggleRow(
        QStringLiteral("Use Fahrenheit"), {}, QStringLiteral("thermometer.medium"),
        [this] { return m_store.settings().useFahrenheit; },
        [this](bool on) {
            DockSettings settings = m_store.settings();
            settings.useFahrenheit = on;
            m_store.setSettings(std::move(settings));
        },
        this);
    column->addWidget(m_fahrenheit);

    auto* statusRow = new QHBoxLayout;
    // The status label starts empty; `refreshWeatherStatus` fills it or hides it.
    m_weatherStatus =
        new SymbolLabel(QStringLiteral("location.fill"), {}, 11, SettingsStyle::secondary(), this);
    m_weatherStatus->setObjectName(QStringLiteral("WidgetExtraSettings.weatherStatus"));
    statusRow->addWidget(m_weatherStatus);
    statusRow->addStretch(1);
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("WidgetExtraSettings.attributionLink"));
    link->setFont(SettingsStyle::font(11));
    link->setTextFormat(Qt::RichText);
    // The link's target comes from `weatherAttributionURL`. A click goes through `linkActivated`
    // to the URL-opening service, which may be absent; in that case nothing opens.
    link->setText(
        QStringLiteral("<a href=\"%1\" style=\"color: #40C75E; text-decoration: none;\">&nbsp;Weather</a>")
            .arg(weatherAttributionURL()));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QLabel::linkActivated, this, [this](const QString& url) {
        if (m_services.openURLString)
            m_services.openURLString(url);
    });
    statusRow->addWidget(link);
    column->addLayout(statusRow);

    // Without a weather service nothing updates the status, and it stays hidden.
    if (m_services.weather) {
        connect(m_services.weather, &WeatherMonitor::errorTextChanged, this,
                &WidgetExtraSettings::refreshWeatherStatus);
        connect(m_services.weather, &WeatherMonitor::placeNameChanged, this,
                &WidgetExtraSettings::refreshWeatherStatus);
    }
    refreshWeatherStatus();
}

void WidgetExtraSettings::refreshWeatherStatus()
{
    // Returns when the weather section was not built.
    if (!m_weatherStatus)
        return;
    // An error outranks the place; the two never show together.
    WeatherMonitor* weather = m_services.weather;
    // An error text, when present, is shown in orange with a warning symbol.
    if (weather && weather->errorText()) {
        m_weatherStatus->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_weatherStatus->setText(*weather->errorText());
        SettingsStyle::setLabelColor(*m_weatherStatus->textLabel(), standardColor(StandardColor::orange));
        m_weatherStatus->show();
    } else if (weather && weather->placeName()) {
        m_weatherStatus->setSymbol(QStringLiteral("location.fill"));
        m_weatherStatus->setText(*weather->placeName());
        SettingsStyle::setLabelColor(*m_weatherStatus->textLabel(), SettingsStyle::secondary());
        m_weatherStatus->show();
    } else {
        // With no service, or neither text set, the status line is hidden.
        m_weatherStatus->hide();
    }
}

// The note, the access hint and the "no calendars" row are alternatives; `refreshCalendar` shows
// exactly one of them.
void WidgetExtraSettings::buildCalendar(QVBoxLayout* column)
{
    m_calendarNote = infoNote(calendarSourcesText() + QStringLiteral(" All-day events aren't shown."));
    column->addWidget(m_calendarNote);

    // There is no permission to grant on Linux: a calendar that cannot be read is fixed in the
    // folder it lies in, and one that is missing is added there.
    const QString folder = m_services.calendar ? m_services.calendar->calendarFolder() : QString();
    // The URL passed only has to parse for the hint's button to act. The callback ignores it and
    // calls `openCalendarFolder`, which prepares the folder before opening it.
    m_calendarHint = new PermissionHint(
        QStringLiteral("Calendar access is off."), QStringLiteral("Open Calendars Folder"),
        QUrl::fromLocalFile(folder).toString(), [this](const QString&) { openCalendarFolder(); }, this);
    column->addWidget(m_calendarHint);

    m_noCalendars = new QWidget(this);
    m_noCalendars->setObjectName(QStringLiteral("WidgetExtraSettings.noCalendars"));
    auto* row = new QHBoxLayout(m_noCalendars);
    row->setContentsMargins(0, 0, 0, 0);
    auto* note = infoNote(noCalendarsText());
    // Reparented so the note hides along with its row.
    note->setParent(m_noCalendars);
    row->addWidget(note, 1);
    m_openCalendarFolder =
        smallButton(QStringLiteral("Open Calendars Folder"),
                    QStringLiteral("WidgetExtraSettings.openCalendarFolder"), m_noCalendars);
    connect(m_openCalendarFolder, &QPushButton::clicked, this, &WidgetExtraSettings::openCalendarFolder);
    // Top alignment keeps the button level with the first line when the note wraps.
    row->addWidget(m_openCalendarFolder, 0, Qt::AlignTop);
    column->addWidget(m_noCalendars);

    if (m_services.calendar) {
        connect(m_services.calendar, &CalendarMonitor::accessDeniedChanged, this,
                &WidgetExtraSettings::refreshCalendar);
        connect(m_services.calendar, &CalendarMonitor::hasCalendarsChanged, this,
                &WidgetExtraSettings::refreshCalendar);
    }
    refreshCalendar();
}

// Without a calendar service, an empty folder is passed to `sourcesText`.
QString WidgetExtraSettings::calendarSourcesText() const
{
    return CalendarMonitor::sourcesText(m_services.calendar ? m_services.calendar->calendarFolder()
                                                            : QString());
}

QString WidgetExtraSettings::noCalendarsText() const
{
    return QStringLiteral("No calendars yet. ") + calendarSourcesText() +
           QStringLiteral(" All-day events aren't shown.");
}

// Access denied shows only the hint. A readable source with no calendars shows only the "no
// calendars" row. Everything else, including having no calendar service, shows only the note.
void WidgetExtraSettings::refreshCalendar()
{
    const bool denied = m_services.calendar && m_services.calendar->accessDenied();
    const bool none = m_services.calendar && !denied && !m_services.calendar->hasCalendars();
    m_calendarNote->setVisible(!denied && !none);
    m_calendarHint->setVisible(denied);
    m_noCalendars->setVisible(none);
}

// The folder is prepared first; the callback then opens the folder the service reports, as a
// local-file URL, when a URL opener exists.
void WidgetExtraSettings::openCalendarFolder()
{
    if (!m_services.calendar)
        return;
    m_services.calendar->prepareCalendarFolder(this, [this](const QString& folder) {
        if (m_services.openURLString)
            m_services.openURLString(QUrl::fromLocalFile(folder).toString());
    });
}

// Both sliders write a full settings copy back to the store and label their values through
// `minutesLabel`.
void WidgetExtraSettings::buildPomodoro(QVBoxLayout* column)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(8);
    m_focusRow = new SliderRow(
        QStringLiteral("Focus length"), QStringLiteral("brain.head.profile"),
        [this] { return m_store.settings().pomodoroMinutes; },
        [this](double value) {
            DockSettings settings = m_store.settings();
            settings.pomodoroMinutes = value;
            m_store.setSettings(std::move(settings));
        },
        {SettingsRanges::pomodoroMinutes.minimum, SettingsRanges::pomodoroMinutes.maximum}, 5.0,
        &WidgetExtraSettings::minutesLabel, this);
    m_focusRow->setObjectName(QStringLiteral("WidgetExtraSettings.focusRow"));
    section->addWidget(m_focusRow);
    m_breakRow = new SliderRow(
        QStringLiteral("Break length"), QStringLiteral("cup.and.saucer"),
        [this] { return m_store.settings().breakMinutes; },
        [this](double value) {
            DockSettings settings = m_store.settings();
            settings.breakMinutes = value;
            m_store.setSettings(std::move(settings));
        },
        {SettingsRanges::breakMinutes.minimum, SettingsRanges::breakMinutes.maximum}, 1.0,
        &WidgetExtraSettings::minutesLabel, this);
    m_breakRow->setObjectName(QStringLiteral("WidgetExtraSettings.breakRow"));
    section->addWidget(m_breakRow);
    column->addLayout(section);
    // The lengths seen at build time are recorded, so the constructor's first `refresh` finds no
    // change and leaves the timer alone.
    m_seenFocus = m_store.settings().pomodoroMinutes;
    m_seenBreak = m_store.settings().breakMinutes;
}

void WidgetExtraSettings::buildShelf(QVBoxLayout* column)
{
    m_removeAfterDrag = new ToggleRow(
        QStringLiteral("Remove files after dragging them out"),
        QStringLiteral("When off, files stay on the shelf until you remove them"),
        QStringLiteral("arrow.up.right.square"), [this] { return m_store.settings().shelfRemoveAfterDrag; },
        [this](bool on) {
            DockSettings settings = m_store.settings();
            settings.shelfRemoveAfterDrag = on;
            m_store.setSettings(std::move(settings));
        },
        this);
    column->addWidget(m_removeAfterDrag);

    auto* countRow = new QHBoxLayout;
    m_shelfCount = new SymbolLabel(QStringLiteral("info.circle"), {}, 11, SettingsStyle::secondary(), this);
    m_shelfCount->setObjectName(QStringLiteral("WidgetExtraSettings.shelfCount"));
    countRow->addWidget(m_shelfCount, 1);
    m_clearShelf = smallButton(QStringLiteral("Clear Shelf"),
                               QStringLiteral("WidgetExtraSettings.clearShelfButton"), this);
    // Without a shelf service the button does nothing, and `refreshShelf` keeps it disabled.
    connect(m_clearShelf, &QPushButton::clicked, this, [this] {
        if (m_services.shelf)
            m_services.shelf->clear();
    });
    countRow->addWidget(m_clearShelf);
    column->addLayout(countRow);
    if (m_services.shelf)
        connect(m_services.shelf, &ShelfStore::itemsChanged, this, &WidgetExtraSettings::refreshShelf);
    refreshShelf();
}

void WidgetExtraSettings::refreshShelf()
{
    // Without a shelf service the count is 0. Example: 3 items read "3 on the shelf…" and enable
    // "Clear Shelf"; 0 items disable it.
    const qsizetype count = m_services.shelf ? m_services.shelf->items().size() : 0;
    m_shelfCount->setText(QString::number(count) +
                          QStringLiteral(" on the shelf. Files are never copied or moved."));
    m_clearShelf->setEnabled(count > 0);
}

// Each note is parented to this widget and shares one object name, whichever section uses it.
SymbolLabel* WidgetExtraSettings::infoNote(const QString& text)
{
    auto* note = new SymbolLabel(QStringLiteral("info.circle"), text, 11, SettingsStyle::secondary(), this);
    note->setObjectName(QStringLiteral("WidgetExtraSettings.infoNote"));
    return note;
}

// The width and height rows are built together, and so are the focus and break rows, so checking
// one pointer of each pair covers both.
void WidgetExtraSettings::refresh()
{
    const DockSettings& settings = m_store.settings();
    if (m_widthRow) {
        m_widthRow->refresh();
        m_heightRow->refresh();
        const QString key = rawValue(m_kind);
        // "Reset Size" shows while either override exists for the kind.
        m_resetRow->setVisible(settings.widgetWidths.contains(key) || settings.widgetHeights.contains(key));
    }
    // Writing only on a difference keeps the cursor where it is while the user types, since the
    // user's own edit already matches the store.
    if (m_cityField && m_cityField->text() != settings.weatherCity)
        m_cityField->setText(settings.weatherCity);
    if (m_fahrenheit)
        m_fahrenheit->refresh();
    if (m_removeAfterDrag)
        m_removeAfterDrag->refresh();
    if (m_focusRow) {
        m_focusRow->refresh();
        m_breakRow->refresh();
        // Either length changing (not the first showing) lets a stopped timer take it.
        if (settings.pomodoroMinutes != m_seenFocus || settings.breakMinutes != m_seenBreak) {
            // The seen lengths are updated before syncing, so later `settingsChanged` signals with
            // the same lengths don't sync the timer again.
            m_seenFocus = settings.pomodoroMinutes;
            m_seenBreak = settings.breakMinutes;
            if (m_services.pomodoro)
                m_services.pomodoro->syncFromSettings();
        }
    }
}

} // namespace orvik
