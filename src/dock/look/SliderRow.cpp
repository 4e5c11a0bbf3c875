#include "dock/look/SliderRow.h"

#include "dock/look/ValuePill.h"
#include "platform/linux/themes/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvik {

SliderRow::SliderRow(const QString& title, const QString& symbol, Getter get, Setter set, Range range,
                     std::optional<double> step, Format format, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_symbol(symbol)
    , m_get(std::move(get))
    , m_set(std::move(set))
    , m_range(range)
    , m_step(step && *step > 0.0 && std::isfinite(*step) ? step : std::nullopt)
    , m_format(format ? std::move(format) : Format(defaultFormat))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    QFont rowFont = font();
    rowFont.setPixelSize(13);

    m_symbolLabel = new QLabel(this);
    m_symbolLabel->setFixedWidth(symbolColumnWidth);
    m_symbolLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_symbolLabel, 0, Qt::AlignVCenter);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(title);
    m_titleLabel->setFont(rowFont);
    m_titleLabel->setFixedWidth(titleColumnWidth);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, positionCount(m_range, m_step));
    m_slider->setSingleStep(m_step ? 1 : std::max(1, continuousPositions / 100));
    m_slider->setPageStep(m_step ? std::max(1, positionCount(m_range, m_step) / 10)
                                 : continuousPositions / 10);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_slider, 1, Qt::AlignVCenter);

    m_pill = new ValuePill(this);
    layout->addWidget(m_pill, 0, Qt::AlignVCenter);

    connect(m_slider, &QSlider::valueChanged, this, &SliderRow::sliderMoved);
    updateSymbol();
    refresh();
}

QString SliderRow::defaultFormat(double value)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("—");
    }
    // std::round takes halves away from zero; adding 0.0 turns -0 into 0.
    const double rounded = std::round(value) + 0.0;
    return QString::number(rounded, 'f', 0);
}

QString SliderRow::fixedFormat(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("—");
    }
    // to_chars rounds like printf in the C locale (1.25 is exactly representable and goes to
    // the even 1.2); QString::number would give 1.3, and printf would follow the locale.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString SliderRow::multiplierFormat(double value)
{
    return fixedFormat(value, 1) + QChar(0x00D7);
}

QString SliderRow::pointsFormat(double value)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("— pt");
    }
    const double truncated = std::trunc(value) + 0.0;
    return QString::number(truncated, 'f', 0) + QStringLiteral(" pt");
}

int SliderRow::positionCount(Range range, std::optional<double> step)
{
    const double span = range.upper - range.lower;
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 0;
    }
    if (!step || !(*step > 0.0)) {
        return continuousPositions;
    }
    const double steps = std::ceil(span / *step - 1e-9);
    return static_cast<int>(std::clamp(steps, 1.0, 1'000'000.0));
}

int SliderRow::positionFor(double value, Range range, std::optional<double> step)
{
    const int count = positionCount(range, step);
    if (count == 0 || !std::isfinite(value)) {
        return 0;
    }
    const double clamped = std::clamp(value, range.lower, range.upper);
    const double unit = (step && *step > 0.0) ? *step : (range.upper - range.lower) / continuousPositions;
    const double position = std::round((clamped - range.lower) / unit);
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(count)));
}

double SliderRow::valueAt(int position, Range range, std::optional<double> step)
{
    const int count = positionCount(range, step);
    if (count == 0) {
        return range.lower;
    }
    position = std::clamp(position, 0, count);
    if (position == count) {
        return range.upper;
    }
    if (step && *step > 0.0) {
        return std::min(range.lower + position * *step, range.upper);
    }
    return range.lower + (range.upper - range.lower) * position / continuousPositions;
}

void SliderRow::refresh()
{
    const double value = m_get ? m_get() : 0.0;
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(positionFor(value, m_range, m_step));
    }
    m_pill->setText(m_format(value));
    m_pill->updateGeometry();
}

QString SliderRow::valueText() const
{
    return m_pill->text();
}

void SliderRow::sliderMoved(int position)
{
    if (m_set) {
        m_set(valueAt(position, m_range, m_step));
    }
    // Show what the model holds now: the setter may clamp or ignore the value.
    const double value = m_get ? m_get() : valueAt(position, m_range, m_step);
    m_pill->setText(m_format(value));
    m_pill->updateGeometry();
}

void SliderRow::updateSymbol()
{
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    const qreal dpr = devicePixelRatioF();
    m_symbolLabel->setPixmap(platform::Symbols::pixmap(m_symbol, 13, secondary, dpr));
}

void SliderRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateSymbol();
    }
    QWidget::changeEvent(event);
}

} // namespace orvik
