/*
 * Wraps Qt's Fusion style. Around each of its three draw calls, it swaps the option's palette for
 * one from a most-recently-used list of up to 32, then restores the caller's own. shared() finds
 * an equal kept palette and moves it to the front; otherwise it inserts the new one at the front,
 * dropping the last when the list is full.
 */
#include "settings/blocks/FusionStyle.h"

#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <utility>

namespace orvik {

FusionStyle::FusionStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

QPalette FusionStyle::shared(const QPalette& palette) const
{
    auto kept = std::find_if(m_palettes.begin(), m_palettes.end(),
                             [&](const QPalette& each) { return each.isCopyOf(palette) || each == palette; });
    if (kept == m_palettes.end()) {
        if (int(m_palettes.size()) >= paletteCapacity)
            m_palettes.pop_back();
        m_palettes.insert(m_palettes.begin(), palette);
        kept = m_palettes.begin();
    } else if (kept != m_palettes.begin()) {
        // rotate moves the found palette to the front and shifts the ones before it back by one,
        // keeping the list in order of last use.
        std::rotate(m_palettes.begin(), kept, kept + 1);
        kept = m_palettes.begin();
    }
    // The current group is the palette object's own, not its colours': setting it keeps the key.
    QPalette result = *kept;
    result.setCurrentColorGroup(palette.currentColorGroup());
    return result;
}

template <typename Draw> void FusionStyle::withSharedPalette(const QStyleOption* option, Draw draw) const
{
    if (!option) {
        draw();
        return;
    }
    // The option is the caller's, made for this drawing; its palette is lent an equal one.
    auto* lent = const_cast<QStyleOption*>(option);
    // The swap is undone after draw(), so the caller gets its own palette and cache key back.
    QPalette own = std::exchange(lent->palette, shared(option->palette));
    draw();
    lent->palette = std::move(own);
}

void FusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    withSharedPalette(option, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void FusionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    withSharedPalette(option, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void FusionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const
{
    withSharedPalette(option, [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

} // namespace orvik
