#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QSlider;

namespace orvik {

class ValuePill;

// The one control that edits a single number by a slider: a symbol, a title in a fixed
// column, the slider, and a pill showing the value as text. The value lives with the caller:
// the row reads it through `get` and writes it through `set`, and `refresh()` brings the row
// back in step after the caller's model changed (without writing anything back).
class SliderRow : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;
    using Format = std::function<QString(double)>;

    struct Range {
        double lower = 0;
        double upper = 1;
    };

    SliderRow(const QString& title, const QString& symbol, Getter get, Setter set, Range range,
              std::optional<double> step = std::nullopt, Format format = defaultFormat,
              QWidget* parent = nullptr);

    // The value rounded to the nearest whole number, halves away from zero, without grouping:
    // 48.2 → "48", 2.5 → "3", -2.5 → "-3". A value that is not finite shows "—".
    static QString defaultFormat(double value);
    // `decimals` decimals, rounded as C's "%.Nf" does it on the exact binary value, whatever the
    // locale: (0.25, 1) → "0.2", (0.15, 2) → "0.15".
    static QString fixedFormat(double value, int decimals);
    // One decimal and "×", rounded as C's "%.1f" does it on the exact binary value (1.25 → "1.2×",
    // 1.5 → "1.5×"), whatever the locale.
    static QString multiplierFormat(double value);
    // Truncated toward zero and " pt": 27.9 → "27 pt".
    static QString pointsFormat(double value);

    // Slider positions: a continuous row has `continuousPositions` positions over the range; a
    // stepped row one per step from the lower bound (the last one clamped to the upper bound).
    static constexpr int continuousPositions = 10000;
    static int positionCount(Range range, std::optional<double> step);
    static int positionFor(double value, Range range, std::optional<double> step);
    static double valueAt(int position, Range range, std::optional<double> step);

    // Re-reads the bound value and shows it.
    void refresh();

    QString title() const { return m_title; }
    QString valueText() const;
    QSlider* slider() const { return m_slider; }

    // Column widths and gaps, in device-independent pixels.
    static constexpr int spacing = 12;
    static constexpr int symbolColumnWidth = 20;
    static constexpr int titleColumnWidth = 130;

protected:
    void changeEvent(QEvent* event) override;

private:
    void sliderMoved(int position);
    void updateSymbol();

    QString m_title;
    QString m_symbol;
    Getter m_get;
    Setter m_set;
    Range m_range;
    std::optional<double> m_step;
    Format m_format;
    QLabel* m_symbolLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QSlider* m_slider = nullptr;
    ValuePill* m_pill = nullptr;
};

} // namespace orvik
