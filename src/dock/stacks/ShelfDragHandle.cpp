/*
 * Provides a header widget that paints a rounded capsule with a hand symbol and a centred title,
 * and turns a left-button press that moves beyond the file grid's click slop into one drag of
 * every URL it holds. The press point is held from the press until the release, or until a drag
 * starts. The drag itself is run by the starter function that the owner sets, and that function
 * may delete the widget.
 */
#include "dock/stacks/ShelfDragHandle.h"

#include "dock/stacks/FileGridView.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace orvik {

ShelfDragHandle::ShelfDragHandle(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(118, 24);
    setToolTip(QStringLiteral("Drag all of these out at once"));
    setCursor(Qt::OpenHandCursor);
}

void ShelfDragHandle::setUrls(const QList<QUrl>& urls)
{
    // An equal list skips the repaint; the whole list is kept even though the title uses only its
    // size, because the drag needs every URL.
    if (urls == m_urls)
        return;
    m_urls = urls;
    update();
}

QString ShelfDragHandle::title(qsizetype count)
{
    // For example, a count of 0 or 1 gives "Drag", and a count of 3 gives "Drag 3".
    return count < 2 ? QStringLiteral("Drag") : QStringLiteral("Drag %1").arg(count);
}

void ShelfDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // A radius of half the height makes both ends full semicircles: a 24 px tall handle gets a 12
    // px radius.
    painter.fillPath(ContinuousRoundedRect::path(bounds, bounds.height() / 2), UIPalette::accent());
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QString text = title(m_urls.size());
    const QFontMetricsF metrics(font);
    const double symbol = 12;
    const double gap = 4;
    // The symbol, the gap and the text are centred together as one run: with text 40 px wide the
    // run is 12 + 4 + 40 = 56, so it starts 28 px left of the centre.
    const double total = symbol + gap + metrics.horizontalAdvance(text);
    const double left = bounds.center().x() - total / 2;
    const QPixmap glyph = platform::Symbols::pixmap(QStringLiteral("hand.draw.fill"),
                                                    static_cast<int>(symbol), Qt::black, devicePixelRatioF());
    painter.drawPixmap(QRectF(left, bounds.center().y() - symbol / 2, symbol, symbol), glyph,
                       QRectF(glyph.rect()));
    painter.setPen(Qt::black);
    // The text rectangle is wider than the text, but the text is left-aligned, so only the
    // rectangle's left edge matters.
    painter.drawText(QRectF(left + symbol + gap, 0, total, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
}

void ShelfDragHandle::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so a right or middle press cancels a left press that is still pending.
    m_pressOrigin.reset();
    if (event->button() == Qt::LeftButton)
        m_pressOrigin = event->position();
}

void ShelfDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressOrigin || m_urls.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - *m_pressOrigin;
    const double slop = FileGridView::clickSlop;
    // Compares squared distances to avoid a square root; a move of exactly the slop still counts
    // as part of a click.
    if (moved.x() * moved.x() + moved.y() * moved.y() <= slop * slop)
        return;
    // Cleared before the starter runs, because the starter may delete this handle. Clearing it
    // also keeps further moves from starting a second drag.
    m_pressOrigin.reset();
    if (m_startDrag)
        m_startDrag(m_urls); // may delete this handle
}

void ShelfDragHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressOrigin.reset();
}

} // namespace orvik
