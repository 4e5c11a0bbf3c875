#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <vector>

namespace orvik {

// The Fusion style of the settings window and of the menus and dialogs the application opens,
// drawing controls of equal colours from the same cached pictures. Fusion keeps what it draws of
// sliders, scroll bars, buttons and fields in the application's pixmap cache under a name that
// holds the palette's cache key, and every widget Qt makes gets a palette of its own key however
// equal its colours: each settings window opened would add its own copy of every such picture,
// and their names would stay behind after the cache let the pictures go. Here each drawing is
// handed the one palette kept for its colours, so a control drawn again in a later window finds
// its picture.
class FusionStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // The distinct palettes kept; the least recently drawn gives way beyond it.
    static constexpr int paletteCapacity = 32;

    FusionStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The kept palette with `palette`'s colours (kept now when there is none), in `palette`'s
    // current colour group.
    QPalette shared(const QPalette& palette) const;
    int keptPalettes() const { return int(m_palettes.size()); }

private:
    // Runs `draw` with the option's palette replaced by the shared one, and gives it back.
    template <typename Draw> void withSharedPalette(const QStyleOption* option, Draw draw) const;

    // Most recently drawn first.
    mutable std::vector<QPalette> m_palettes;
};

} // namespace orvik
