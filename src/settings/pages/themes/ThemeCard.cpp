/*
 * Draws a clickable theme card entirely in paintEvent. The desktop backdrop and a caller-supplied
 * preview fill the top area, with the title below, then a border that depends on selection, hover
 * and focus. Layout comes from the header's constants through previewArea() and titleArea(), and
 * sizeHint() adds the same constants up. Enter and leave events drive m_hover, whose progress sets
 * both the preview's scale and the unselected border's alpha. setTitle and setSelected repaint
 * only when the value actually changes.
 */
#include "settings/pages/themes/ThemeCard.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/WallpaperBackground.h"
#include "settings/blocks/WallpaperPicture.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>

namespace orvik {

namespace {

// The check mark's side in pixels. The title also gives up this width plus a 6 px gap when the
// card is selected.
constexpr int checkSide = 15;

} // namespace

ThemeCard::ThemeCard(const QString& title, bool isSelected, Preview preview, QWidget* parent)
    : QAbstractButton(parent)
    , m_preview(std::move(preview))
    , m_selected(isSelected)
    // About a quarter second, eased out with no overshoot.
    , m_hover(this, 250)
{
    setObjectName(QStringLiteral("ThemeCard"));
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Keyboard focus comes only from Tab, not from clicks.
    setFocusPolicy(Qt::TabFocus);
    // Hover attributes make the widget repaint on enter and leave.
    setAttribute(Qt::WA_Hover);
    // The card widens with its grid column but keeps the fixed height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    WallpaperPicture::shared().redrawOnArrival(this);
}

void ThemeCard::setTitle(const QString& title)
{
    // Setting the same title returns without a repaint.
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    update();
}

void ThemeCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QRectF ThemeCard::previewArea() const
{
    // With the header's constants and a 210 px card, this is x 10, y 10, 190 wide and 110 high.
    return QRectF(padding, padding, width() - 2 * padding, previewHeight);
}

QRectF ThemeCard::titleArea() const
{
    // Sits below the preview at y 10 + 110 + 10 = 130, inset 4 px more on each side than the
    // preview.
    return QRectF(padding + 4, padding + previewHeight + spacing, width() - 2 * padding - 8, titleHeight);
}

QSize ThemeCard::sizeHint() const
{
    // The height is 2·10 + 110 + 10 + 20 = 160.
    return QSize(210, 2 * padding + previewHeight + spacing + titleHeight);
}

QSize ThemeCard::minimumSizeHint() const
{
    // The card may shrink to 120 px wide but never below its natural height.
    return QSize(120, sizeHint().height());
}

void ThemeCard::enterEvent(QEnterEvent* event)
{
    // The hover state is updated before the base class handles the event.
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ThemeCard::leaveEvent(QEvent* event)
{
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ThemeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    painter.fillPath(ContinuousRoundedRect::path(bounds, cornerRadius), UIPalette::cardBackground());

    const QRectF area = previewArea();
    // save/restore confine the clip and the hover scaling to the preview. The title and borders
    // drawn after are unaffected.
    painter.save();
    painter.setClipPath(ContinuousRoundedRect::path(area, previewRadius));
    WallpaperBackground::paint(painter, area);
    // The scale moves from 1 to hoverScale as progress goes from 0 to 1; at 0.5 it is 1.025.
    const double scale = 1 + (hoverScale - 1) * m_hover.progress();
    // The scaling is about the preview's centre, so the preview grows evenly in every direction
    // inside the clip.
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.translate(-area.center());
    // With no preview function, only the backdrop shows.
    if (m_preview)
        m_preview(painter, area);
    painter.restore();

    const QRectF titleRect = titleArea();
    double titleWidth = titleRect.width();
    if (m_selected) {
        // Reserves 15 + 6 = 21 px at the right of the title for the check mark.
        titleWidth -= checkSide + 6;
        const QPixmap check = platform::Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), checkSide,
                                                        UIPalette::accent(), devicePixelRatioF());
        painter.drawPixmap(QPointF(titleRect.right() - checkSide, titleRect.center().y() - checkSide / 2.0),
                           check);
    }
    painter.setFont(SettingsStyle::font(13, QFont::DemiBold));
    painter.setPen(SettingsStyle::primary());
    // The title is elided to whatever width remains after the check mark.
    const QString title = QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, int(titleWidth));
    painter.drawText(QRectF(titleRect.left(), titleRect.top(), titleWidth, titleRect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);

    if (m_selected) {
        painter.setPen(QPen(UIPalette::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        // When selected, a 2 px accent border is inset by 1 px so the whole stroke stays inside
        // the widget.
        painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1));
    } else {
        QColor border(Qt::white);
        // The unselected border's alpha moves from 0.07 to 0.20 with hover progress; at 0.5 it is
        // 0.135.
        border.setAlphaF(float(0.07 + (0.20 - 0.07) * m_hover.progress()));
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousRoundedRect::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    }
    // The focus ring is drawn inside the border, inset 3 px, with the radius reduced to match.
    if (SettingsStyle::showsFocusRing(*this)) {
        painter.setPen(QPen(UIPalette::accent(), 1.5));
        painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(3, 3, -3, -3), cornerRadius - 3));
    }
}

} // namespace orvik
