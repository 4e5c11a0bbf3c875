/*
 * Builds a colour setting from three rows of widgets and keeps them in step with the model through
 * one path. Each control (swatch click, opacity drag, picker change) builds a whole CodableColor
 * and hands it to write(), which calls the setter and then refresh(). refresh() reads the getter
 * once and pushes that colour to the well, the swatch marks, the slider and label, and an open
 * picker, blocking their signals so nothing writes back. The picker is made on first open and held
 * by a QPointer, since closing it deletes it while the row lives on.
 */
#include "settings/blocks/ColorRow.h"

#include "painting/DockColors.h"
#include "painting/UIPalette.h"
#include "settings/blocks/SettingsStyle.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// Slider positions for full opacity: one step is 10 (1 %), one page is 100 (10 %), and position
// 570 stands for alpha 0.57.
constexpr int opacityPositions = 1000;

// One preset: a 22 px disc with a faint rim and 3 px of room; the selected one is ringed in
// the accent and drawn 8 % larger.
class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const CodableColor& color, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(toQColor(CodableColor{color.r, color.g, color.b, 1}))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // 28 (22 + 2 × 3) scaled by 1.08 fits in 31.
        setFixedSize(31, 31);
    }

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Drawing about the centre lets the 1.08 scale grow the disc evenly on every side inside
        // the 31 px box.
        painter.translate(centre);
        if (m_selected)
            painter.scale(1.08, 1.08);
        const QRectF outer(-14, -14, 28, 28);
        // The 3 px between disc and outer square is where the selection or focus ring is drawn.
        const QRectF disc = outer.adjusted(3, 3, -3, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(SettingsStyle::white(0.15), 1));
        // The rim is inset by half a pixel so its 1 px pen falls on whole pixels inside the disc.
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        if (m_selected || SettingsStyle::showsFocusRing(*this)) {
            painter.setPen(QPen(UIPalette::accent(), m_selected ? 2 : 1));
            painter.drawEllipse(outer.adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor m_color;
    bool m_selected = false;
};

// The colour well: the bound colour over a checkerboard, so its opacity shows.
class ColorWell : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(44, 24);
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(frame, 6, 6);
        painter.setClipPath(shape);
        // The 6 px squares alternate by (x + y) / 6: at 0,0 the quotient 0 gives the lighter grey,
        // at 6,0 the quotient 1 gives the darker one.
        for (int y = 0; y < height(); y += 6) {
            for (int x = 0; x < width(); x += 6)
                painter.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(90, 90, 96) : QColor(150, 150, 156));
        }
        // The colour goes over the checkerboard, so a partly transparent colour lets the squares
        // show through; the clip keeps both inside the rounded shape.
        painter.fillRect(rect(), m_color);
        // With the clip still on, the border stroke would lose its outer half.
        painter.setClipping(false);
        painter.setPen(
            QPen(SettingsStyle::showsFocusRing(*this) ? UIPalette::accent() : SettingsStyle::white(0.25), 1));
        painter.drawPath(shape);
    }

private:
    QColor m_color;
};

} // namespace

ColorRow::ColorRow(const QString& title, Getter get, Setter set, bool showsOpacity, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_get(std::move(get))
    , m_set(std::move(set))
{
    setObjectName(QStringLiteral("ColorRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* first = new QHBoxLayout;
    m_titleLabel = SettingsStyle::label(title, 13, QFont::Normal, SettingsStyle::primary(), this);
    first->addWidget(m_titleLabel);
    first->addStretch(1);
    auto* well = new ColorWell(this);
    well->setObjectName(QStringLiteral("ColorRow.picker"));
    well->setAccessibleName(title);
    m_well = well;
    connect(well, &QAbstractButton::clicked, this, &ColorRow::openPicker);
    first->addWidget(well);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    // The swatches are drawn in 31 px boxes (room for the 8 % growth) with their 28 px
    // footprint 8 px apart.
    second->setSpacing(5);
    // A swatch's index in m_swatches and in its object name is its position in swatches().
    for (size_t i = 0; i < swatches().size(); ++i) {
        auto* swatch = new SwatchButton(swatches()[i], this);
        swatch->setObjectName(QStringLiteral("ColorRow.swatch.%1").arg(i));
        const CodableColor preset = swatches()[i];
        // A swatch click changes only red, green and blue; the alpha is read from the model at
        // click time.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { applySwatch(preset); });
        second->addWidget(swatch);
        m_swatches[i] = swatch;
    }
    second->addStretch(1);
    column->addLayout(second);

    if (showsOpacity) {
        auto* third = new QHBoxLayout;
        third->setSpacing(10);
        third->addWidget(SettingsStyle::label(QStringLiteral("Opacity"), 11, QFont::Normal,
                                              SettingsStyle::secondary(), this));
        m_opacitySlider = new QSlider(Qt::Horizontal, this);
        m_opacitySlider->setObjectName(QStringLiteral("ColorRow.opacity"));
        m_opacitySlider->setRange(0, opacityPositions);
        m_opacitySlider->setSingleStep(opacityPositions / 100);
        m_opacitySlider->setPageStep(opacityPositions / 10);
        third->addWidget(m_opacitySlider, 1);
        m_opacityLabel = SettingsStyle::label(QString(), 11, QFont::Normal, SettingsStyle::secondary(), this);
        m_opacityLabel->setObjectName(QStringLiteral("ColorRow.opacityLabel"));
        m_opacityLabel->setFixedWidth(36);
        m_opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        third->addWidget(m_opacityLabel);
        column->addLayout(third);
        // The position becomes the alpha while the model's red, green and blue are kept.
        connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int position) {
            CodableColor color = m_get ? m_get() : CodableColor{};
            color.a = double(position) / opacityPositions;
            write(color);
        });
    }
    // One refresh fills the well, swatch marks, slider and label from the model before the row is
    // shown.
    refresh();
}

ColorRow::~ColorRow()
{
    // The picker is a window of its own; it goes with the row.
    delete m_picker.data();
}

const std::array<CodableColor, 12>& ColorRow::swatches()
{
    // A function-local static, built once on first call; every row shares the same twelve presets.
    static const std::array<CodableColor, 12> presets = {{
        {1.0, 1.0, 1.0, 1},
        {0.55, 0.55, 0.58, 1},
        {0.05, 0.05, 0.07, 1},
        {1.0, 0.27, 0.27, 1},
        {1.0, 0.58, 0.1, 1},
        {1.0, 0.82, 0.1, 1},
        {0.2, 0.8, 0.4, 1},
        {0.1, 0.75, 0.75, 1},
        {0.15, 0.5, 1.0, 1},
        {0.4, 0.35, 0.95, 1},
        {0.7, 0.3, 0.9, 1},
        {1.0, 0.35, 0.65, 1},
    }};
    return presets;
}

bool ColorRow::matches(const CodableColor& color, const CodableColor& swatch)
{
    // Each channel must differ by less than 0.02: a red of 0.51 against a preset's 0.5 differs by
    // 0.01 and passes, 0.53 differs by 0.03 and fails.
    return std::abs(color.r - swatch.r) < 0.02 && std::abs(color.g - swatch.g) < 0.02 &&
           std::abs(color.b - swatch.b) < 0.02;
}

QString ColorRow::opacityText(double alpha)
{
    // NaN or infinite alpha shows a dash in place of a number.
    if (!std::isfinite(alpha))
        return QStringLiteral("%—");
    // std::round takes halves away from zero; adding 0.0 turns -0 into 0.
    return QLatin1Char('%') + QString::number(std::round(alpha * 100) + 0.0, 'f', 0);
}

CodableColor ColorRow::codableColor(const QColor& color)
{
    if (!color.isValid())
        return CodableColor{0, 0, 0, 1};
    // toRgb() converts colours held as HSV, HSL or CMYK, so the F accessors return RGB components.
    const QColor rgb = color.toRgb();
    return CodableColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

void ColorRow::applySwatch(const CodableColor& swatch)
{
    const CodableColor current = m_get ? m_get() : CodableColor{};
    write(CodableColor{swatch.r, swatch.g, swatch.b, current.a});
}

void ColorRow::applyPickedColor(const QColor& color)
{
    write(codableColor(color));
}

void ColorRow::openPicker()
{
    if (!m_picker) {
        // A window of its own (not a child), so it can sit beside the settings window; the
        // row deletes it when the row goes.
        auto* dialog = new QColorDialog(nullptr);
        dialog->setObjectName(QStringLiteral("ColorRow.pickerDialog"));
        dialog->setWindowTitle(m_title);
        // With no OK or Cancel buttons, every currentColorChanged is written at once, so picking
        // edits the setting live.
        dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                           QColorDialog::DontUseNativeDialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setPalette(SettingsStyle::darkPalette());
        // Set before the connection is made, so the starting colour is not written back through
        // the setter.
        dialog->setCurrentColor(toQColor(m_get ? m_get() : CodableColor{}));
        connect(dialog, &QColorDialog::currentColorChanged, this, &ColorRow::applyPickedColor);
        m_picker = dialog;
    }
    // When the picker is already open, this brings it back in front and gives it focus.
    m_picker->show();
    m_picker->raise();
    m_picker->activateWindow();
}

QAbstractButton* ColorRow::swatchButton(int index) const
{
    // Outside 0 … 11 the result is null.
    return index >= 0 && index < int(m_swatches.size()) ? m_swatches[size_t(index)] : nullptr;
}

void ColorRow::write(const CodableColor& color)
{
    if (m_set)
        m_set(color);
    // The model may clamp or refuse: show what it holds.
    refresh();
}

void ColorRow::setTitle(const QString& title)
{
    // An unchanged title does nothing; otherwise the label and the well's accessible name follow
    // it.
    if (title == m_title)
        return;
    m_title = title;
    m_titleLabel->setText(title);
    m_well->setAccessibleName(title);
}

void ColorRow::refresh()
{
    const CodableColor color = m_get ? m_get() : CodableColor{};
    const QColor shown = toQColor(color);
    static_cast<ColorWell*>(m_well)->setColor(shown);

    // Only the first preset within tolerance is marked, even when several match; once m_selected
    // is set, later ones are unmarked.
    m_selected = -1;
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        const bool selected = m_selected < 0 && matches(color, swatches()[i]);
        if (selected)
            m_selected = int(i);
        static_cast<SwatchButton*>(m_swatches[i])->setSelected(selected);
    }

    if (m_opacitySlider) {
        // A slider being dragged keeps its own position.
        if (!m_opacitySlider->isSliderDown()) {
            // Blocking stops setValue from emitting valueChanged, which would write the alpha back
            // through the setter.
            const QSignalBlocker blocker(m_opacitySlider);
            // The slider shows a clamped alpha while the label shows the raw one: 1.4 puts the
            // slider at 1000 but the label reads "%140"; NaN shows as full on the slider.
            const double alpha = std::isfinite(color.a) ? std::clamp(color.a, 0.0, 1.0) : 1.0;
            m_opacitySlider->setValue(int(std::lround(alpha * opacityPositions)));
        }
        const QString text = opacityText(color.a);
        if (m_opacityLabel->text() != text)
            m_opacityLabel->setText(text);
    }

    // Compared first so an unchanged colour leaves the dialog alone; the blocker keeps
    // setCurrentColor from reaching applyPickedColor and writing again.
    if (m_picker && m_picker->currentColor() != shown) {
        const QSignalBlocker blocker(m_picker.data());
        m_picker->setCurrentColor(shown);
    }
}

} // namespace orvik
