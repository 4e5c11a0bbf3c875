#pragma once

#include "model/DockSettings.h"

#include <QWidget>

class QAbstractButton;
class QFrame;

namespace orvik {

class ColorRow;
class DockStore;
class IndicatorStylePicker;
class SliderRow;
class StylePicker;
class ToggleRow;
struct SettingsContext;

// The "Appearance" page: six cards editing every look-related setting live (background,
// sizes, shape, magnification, indicators, widget and folder look) and a button that puts the
// look back to its defaults. Controls are made once; a change of the settings refreshes their
// values and shows or hides the rows that depend on other values.
class AppearancePage : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePage(const SettingsContext& context, QWidget* parent = nullptr);

    // Fresh defaults, keeping the fifteen behaviour, display, clock, timer and weather fields
    // of `current`.
    static DockSettings resetAppearance(const DockSettings& current);
    // The tint row's title for a background style.
    static QString tintTitle(BackgroundStyle style);

    void refresh();

private:
    DockStore& m_store;
    StylePicker* m_stylePicker = nullptr;
    ColorRow* m_tint = nullptr;
    QFrame* m_endDivider = nullptr;
    ColorRow* m_gradientEnd = nullptr;
    QList<SliderRow*> m_sliders;
    ColorRow* m_borderColor = nullptr;
    QList<ToggleRow*> m_toggles;
    SliderRow* m_magnificationScale = nullptr;
    IndicatorStylePicker* m_indicatorStyle = nullptr;
    QList<ColorRow*> m_colors;
};

} // namespace orvik
