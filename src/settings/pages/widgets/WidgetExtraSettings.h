#pragma once

#include "dock/look/SliderRow.h"
#include "model/SettingsRanges.h"
#include "model/WidgetKind.h"
#include "settings/blocks/SettingsWidgetServices.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvik {

class DockStore;
class PermissionHint;
class SymbolLabel;
class ToggleRow;
class WorldClockEditor;

// The options shared by every widget of one kind: the kind's default size (for the kinds whose
// tile may be wider or taller than an icon) and its own options (weather city and unit, the
// calendar note, the pomodoro lengths, the world-clock cities, the shelf's behaviour, ...).
// Built once; store changes update the controls in place, so the city field keeps its focus and
// cursor while each keystroke saves.
class WidgetExtraSettings : public QWidget {
    Q_OBJECT
public:
    WidgetExtraSettings(DockStore& store, const SettingsWidgetServices& services, WidgetKind kind,
                        QWidget* parent = nullptr);

    WidgetKind kind() const { return m_kind; }

    // The range of the default Width slider of a resizable kind (1 … 1 for any other kind).
    static SliderRow::Range widthRange(WidgetKind kind);
    static constexpr SliderRow::Range heightRange{SettingsRanges::widgetHeight.minimum,
                                                  SettingsRanges::widgetHeight.maximum};
    // "25 min": truncated toward zero.
    static QString minutesLabel(double minutes);
    // Where the weather data provider's attribution is read.
    static QString weatherAttributionURL();

    // The kind's default width or height multiple: stored and saved on every call.
    void setDefaultWidth(double value);
    void setDefaultHeight(double value);
    // Forgets both defaults of the kind (two changes, two saves).
    void resetSize();

    SliderRow* widthRow() const { return m_widthRow; }
    SliderRow* heightRow() const { return m_heightRow; }
    QPushButton* resetSizeButton() const { return m_resetSize; }
    QLineEdit* cityField() const { return m_cityField; }
    SymbolLabel* weatherStatus() const { return m_weatherStatus; }
    SymbolLabel* shelfCount() const { return m_shelfCount; }
    QPushButton* clearShelfButton() const { return m_clearShelf; }
    PermissionHint* calendarHint() const { return m_calendarHint; }
    SymbolLabel* calendarNote() const { return m_calendarNote; }
    // Shown while the user has no calendar: where calendars come from, and a button that opens
    // the calendar folder (made when missing).
    QWidget* noCalendarsNote() const { return m_noCalendars; }
    QPushButton* openCalendarFolderButton() const { return m_openCalendarFolder; }
    // Where the next-event widget's calendars come from, and the note shown while there are none.
    QString calendarSourcesText() const;
    QString noCalendarsText() const;
    WorldClockEditor* worldClockEditor() const { return m_worldClock; }

private:
    void buildSizeSection(QVBoxLayout* column);
    void buildWeather(QVBoxLayout* column);
    void buildCalendar(QVBoxLayout* column);
    void buildPomodoro(QVBoxLayout* column);
    void buildShelf(QVBoxLayout* column);
    SymbolLabel* infoNote(const QString& text);

    void refresh();
    void refreshWeatherStatus();
    void refreshCalendar();
    void openCalendarFolder();
    void refreshShelf();

    DockStore& m_store;
    SettingsWidgetServices m_services;
    WidgetKind m_kind;

    SliderRow* m_widthRow = nullptr;
    SliderRow* m_heightRow = nullptr;
    QWidget* m_resetRow = nullptr;
    QPushButton* m_resetSize = nullptr;

    QLineEdit* m_cityField = nullptr;
    ToggleRow* m_fahrenheit = nullptr;
    SymbolLabel* m_weatherStatus = nullptr;

    SymbolLabel* m_calendarNote = nullptr;
    PermissionHint* m_calendarHint = nullptr;
    QWidget* m_noCalendars = nullptr;
    QPushButton* m_openCalendarFolder = nullptr;

    SliderRow* m_focusRow = nullptr;
    SliderRow* m_breakRow = nullptr;
    // The lengths last seen, so only a change of one of them resyncs the timer.
    double m_seenFocus = 0;
    double m_seenBreak = 0;

    ToggleRow* m_removeAfterDrag = nullptr;
    SymbolLabel* m_shelfCount = nullptr;
    QPushButton* m_clearShelf = nullptr;

    WorldClockEditor* m_worldClock = nullptr;
};

} // namespace orvik
