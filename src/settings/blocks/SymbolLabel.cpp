/*
 * Places a symbol pixmap beside a word-wrapping plain-text label in one row. The symbol is
 * top-aligned, so it stays level with the first line when the text wraps. The pixmap is rebuilt in
 * the constructor and whenever setSymbol receives a different name. setText touches the label only
 * when the text differs.
 */
#include "settings/blocks/SymbolLabel.h"

#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace orvik {

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, double pixelSize, const QColor& color,
                         QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_color(color)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_icon = new QLabel(this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = SettingsStyle::label(text, pixelSize, QFont::Normal, color, this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    updateSymbol();
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    updateSymbol();
}

void SymbolLabel::setText(const QString& text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::updateSymbol()
{
    // The symbol is scaled to the text size. Example: 13 px text gives 13 × 1.15 = 14.95, which
    // rounds to a 15 px symbol.
    const int side = static_cast<int>(std::lround(m_pixelSize * 1.15));
    m_icon->setPixmap(platform::Symbols::pixmap(m_symbol, side, m_color, devicePixelRatioF()));
}

} // namespace orvik
