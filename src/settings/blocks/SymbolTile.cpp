/*
 * Paints a fixed-size square tile: a faint white rounded fill over the whole widget, then the
 * symbol's white pixmap centred on it. Changing the symbol only schedules a repaint, and only when
 * the symbol differs.
 */
#include "settings/blocks/SymbolTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QPainter>

namespace orvik {

SymbolTile::SymbolTile(const QString& symbol, int side, double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_cornerRadius(cornerRadius)
{
    setObjectName(QStringLiteral("SymbolTile"));
    setFixedSize(side, side);
}

void SymbolTile::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), m_cornerRadius), SettingsStyle::white(0.08));
    // A 12 pt semibold glyph is about 14 px tall.
    const int glyph = 14;
    const QPixmap pixmap = platform::Symbols::pixmap(m_symbol, glyph, Qt::white, devicePixelRatioF());
    // Centring uses the nominal 14 px glyph. On a 32 px side, for example, the glyph's corner sits
    // at (32 − 14) / 2 = 9 on both axes.
    painter.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), pixmap);
}

} // namespace orvik
