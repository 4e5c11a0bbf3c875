/*
 * Paints the preview row and turns pointer events into hover and clicks on thumbnails. Geometry
 * comes from one chain: titleHeight feeds cellSize, which feeds sizeHint and cellRect. cellAt
 * hit-tests with the same rectangles that paintEvent draws in. Hover is kept as a window id, not
 * an index, so thumbsChanged can keep it while that window is still listed and clear it otherwise.
 * A click needs a left press and release on the same cell, and that thumbnail is handed to the
 * controller's raise.
 */
#include "dock/previews/WindowPreviewView.h"

#include "dock/look/VisualEffectBlur.h"
#include "dock/previews/WindowPreviewController.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "platform/linux/themes/Symbols.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvik {

namespace {

// Corner radii of the plate, the lit cell and the picture, and the placeholder symbol's side.
constexpr double plateRadius = 18;
constexpr double cellRadius = 12;
constexpr double pictureRadius = 8;
constexpr int placeholderSymbolSize = 36;

QString shownTitle(const QString& title)
{
    // Windows without a title still get a label.
    return title.isEmpty() ? QStringLiteral("Untitled window") : title;
}

} // namespace

WindowPreviewView::WindowPreviewView(WindowPreviewController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Follows the controller's list, so hover, press and size are refreshed after each load.
    connect(&controller, &WindowPreviewController::thumbsChanged, this, &WindowPreviewView::thumbsChanged);
}

int WindowPreviewView::titleHeight() const
{
    // Medium weight at titleFontSize, the same font paintEvent uses for titles.
    return QFontMetrics(dockFont(titleFontSize, QFont::Medium, this)).height();
}

QSize WindowPreviewView::cellSize() const
{
    // 8 + 190 + 8 = 206 wide; 8 + 120 + 6 + title line + 8 tall, which is 158 with a 16 px line.
    return {cellPadding + pictureSize.width() + cellPadding,
            cellPadding + pictureSize.height() + cellSpacing + titleHeight() + cellPadding};
}

QSize WindowPreviewView::sizeHint() const
{
    // At least one cell, so the view has a size even with no thumbnails.
    const int count = int(std::max<qsizetype>(1, m_controller.thumbs().size()));
    const QSize cell = cellSize();
    const int inset = 2 * (outerPadding + rowPadding);
    // With three cells: 52 + 3 × 206 + 2 × 10 = 690 wide.
    return {inset + count * cell.width() + (count - 1) * rowSpacing, inset + cell.height()};
}

QRect WindowPreviewView::cellRect(int index) const
{
    const QSize cell = cellSize();
    const int inset = outerPadding + rowPadding;
    // Cells sit side by side after a 26-point inset; cell 1 starts at 26 + 216 = 242.
    return {inset + index * (cell.width() + rowSpacing), inset, cell.width(), cell.height()};
}

QRect WindowPreviewView::pictureRect(const QRect& cell)
{
    return {cell.topLeft() + QPoint(cellPadding, cellPadding), pictureSize};
}

int WindowPreviewView::cellAt(const QPoint& point) const
{
    for (int i = 0; i < int(m_controller.thumbs().size()); ++i) {
        if (cellRect(i).contains(point))
            return i;
    }
    // Returns -1 when the point hits no cell, including the gaps between cells.
    return -1;
}

void WindowPreviewView::setHovered(std::optional<std::uint32_t> id)
{
    if (id == m_hovered)
        return;
    m_hovered = id;
    update();
}

void WindowPreviewView::thumbsChanged()
{
    bool stillShown = false;
    // Hover survives a reload only if its window id is still listed.
    for (const WindowThumb& thumb : m_controller.thumbs())
        stillShown = stillShown || (m_hovered && thumb.id == *m_hovered);
    if (!stillShown)
        m_hovered.reset();
    // A press made on the old list is dropped, so a release cannot raise a window that now sits at
    // another index.
    m_pressed = -1;
    // The cell count may have changed, so the size hint is refreshed.
    updateGeometry();
    update();
}

void WindowPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The plate is inset 16 from the widget's edge; the margin around it stays transparent.
    const QRectF plate = QRectF(rect()).adjusted(outerPadding, outerPadding, -outerPadding, -outerPadding);
    const QPainterPath plateShape = ContinuousRoundedRect::path(plate, plateRadius);
    // Blurred backdrop first, then a dark tint and a 1 px light border drawn half a pixel inside
    // the plate.
    VisualEffectBlur::paint(painter, plateShape, VisualEffectBlur::BlendingMode::behindWindow);
    painter.fillPath(plateShape, QColor::fromRgbF(0, 0, 0, 0.25f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousRoundedRect::path(plate.adjusted(0.5, 0.5, -0.5, -0.5), plateRadius - 0.5));

    const QFont titleFont = dockFont(titleFontSize, QFont::Medium, this);
    const QFontMetrics metrics(titleFont);
    const QList<WindowThumb>& thumbs = m_controller.thumbs();
    for (int i = 0; i < int(thumbs.size()); ++i) {
        const WindowThumb& thumb = thumbs[i];
        const QRect cell = cellRect(i);
        if (m_hovered && *m_hovered == thumb.id)
            painter.fillPath(ContinuousRoundedRect::path(cell, cellRadius), QColor::fromRgbF(1, 1, 1, 0.14f));

        const QRect picture = pictureRect(cell);
        const QPainterPath pictureShape = ContinuousRoundedRect::path(picture, pictureRadius);
        if (!thumb.image.isNull()) {
            // Fitted with its aspect ratio kept, centred in the 190x120 frame and clipped to the
            // rounded shape; a 440x275 capture draws at 190x118.
            const QSize fitted = thumb.image.size().scaled(picture.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(), fitted);
            target.moveCenter(picture.center());
            painter.save();
            painter.setClipPath(pictureShape);
            painter.drawImage(target, thumb.image);
            painter.restore();
        } else {
            // With no image, the frame gets a faint fill and a centred 36-point symbol.
            painter.fillPath(pictureShape, QColor::fromRgbF(1, 1, 1, 0.08f));
            const QPixmap symbol =
                platform::Symbols::pixmap(QStringLiteral("macwindow"), placeholderSymbolSize,
                                          QColor::fromRgbF(1, 1, 1, 0.5f), devicePixelRatioF());
            QRect symbolRect(QPoint(), QSize(placeholderSymbolSize, placeholderSymbolSize));
            symbolRect.moveCenter(picture.center());
            painter.drawPixmap(symbolRect, symbol);
        }

        // The title sits cellSpacing below the picture; QRect::bottom() is inclusive, hence the
        // +1.
        const QRect titleRect(picture.left(), picture.bottom() + 1 + cellSpacing, pictureSize.width(),
                              metrics.height());
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        // Titles come from other programs: drawn as plain text on one line.
        painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(shownTitle(thumb.title), Qt::ElideRight, pictureSize.width()));
    }
}

void WindowPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = cellAt(event->position().toPoint());
    // Hover follows the window id under the pointer, or none between cells.
    setHovered(index >= 0 ? std::optional(m_controller.thumbs()[index].id) : std::nullopt);
    QWidget::mouseMoveEvent(event);
}

void WindowPreviewView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a cell starts a click; the event is accepted either way.
    m_pressed = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    event->accept();
}

void WindowPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release consumes the recorded press.
    const int pressed = std::exchange(m_pressed, -1);
    // A release with another button, or outside the pressed cell, does nothing.
    if (event->button() != Qt::LeftButton || pressed < 0 || cellAt(event->position().toPoint()) != pressed)
        return;
    // The panel hides as the window is raised; the thumbnail is copied because the list it
    // comes from may change under the call.
    const WindowThumb thumb = m_controller.thumbs()[pressed];
    m_controller.raise(thumb);
}

void WindowPreviewView::enterEvent(QEnterEvent* event)
{
    // The pointer on the panel keeps it from hiding.
    m_controller.setMouseInside(true);
    QWidget::enterEvent(event);
}

void WindowPreviewView::leaveEvent(QEvent* event)
{
    // Leaving clears the lit cell and lets the controller schedule a hide.
    setHovered(std::nullopt);
    m_controller.setMouseInside(false);
    QWidget::leaveEvent(event);
}

} // namespace orvik
