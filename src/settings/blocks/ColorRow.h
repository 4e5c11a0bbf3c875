#pragma once

#include "model/CodableColor.h"

#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QLabel;
class QSlider;

namespace orvik {

// A colour setting: the title with a colour well that opens the colour picker (live, not
// modal, with opacity), a row of twelve preset swatches, and, when asked for, an opacity
// slider with its percentage. Bound like every settings control: reads through `get`, writes
// through `set`, and refresh() follows the model without writing back.
class ColorRow : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<CodableColor()>;
    using Setter = std::function<void(const CodableColor&)>;

    ColorRow(const QString& title, Getter get, Setter set, bool showsOpacity, QWidget* parent = nullptr);
    ~ColorRow() override;

    // The twelve presets (opaque), in the order shown.
    static const std::array<CodableColor, 12>& swatches();
    // A swatch is selected when red, green and blue each differ by less than 0.02; the alpha
    // is not compared.
    static bool matches(const CodableColor& color, const CodableColor& swatch);
    // "%" and the alpha in percent, halves away from zero: 0.57 → "%57", 0.125 → "%13".
    static QString opacityText(double alpha);
    // A picked colour as stored: sRGB components and alpha; an invalid colour is opaque black.
    static CodableColor codableColor(const QColor& color);

    // The swatch's red, green and blue with the bound colour's own alpha.
    void applySwatch(const CodableColor& swatch);
    // What the picker reports while the user picks: all four components are stored.
    void applyPickedColor(const QColor& color);
    // Opens the picker on the bound colour, or raises it when open.
    void openPicker();
    QColorDialog* picker() const { return m_picker; }

    void refresh();

    QString title() const { return m_title; }
    // The Appearance page's tint row is named after the background style.
    void setTitle(const QString& title);
    // The index of the selected swatch, -1 for none.
    int selectedSwatch() const { return m_selected; }
    QAbstractButton* swatchButton(int index) const;
    QAbstractButton* colorWell() const { return m_well; }
    // Null when the row shows no opacity.
    QSlider* opacitySlider() const { return m_opacitySlider; }
    QLabel* opacityLabel() const { return m_opacityLabel; }

private:
    void write(const CodableColor& color);

    QString m_title;
    Getter m_get;
    Setter m_set;
    QLabel* m_titleLabel = nullptr;
    QAbstractButton* m_well = nullptr;
    std::array<QAbstractButton*, 12> m_swatches{};
    QSlider* m_opacitySlider = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QPointer<QColorDialog> m_picker;
    int m_selected = -1;
};

} // namespace orvik
