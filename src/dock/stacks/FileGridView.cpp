/*
 * Paints a grid of files as one widget and turns pointer events into per-file signals. Every
 * position comes from cellRect(), which the image, button, hit-test, size and paint code all
 * derive from the Style. The hover is kept as a URL and the current press in m_press. The press,
 * move, double-click and release handlers share that press to tell a click from a drag or a
 * remove-button click. Selection, dimming and thumbnails are set from outside and change only what
 * is painted.
 */
#include "dock/stacks/FileGridView.h"

#include "dock/icons/IconCache.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/OutsideText.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

QFont nameFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

constexpr double cornerRadius = 8;
constexpr double removeButtonSide = 16;

} // namespace

FileGridView::Style FileGridView::stackStyle()
{
    Style style;
    // The stack style has no selection fill, so a selected file there shows only the hover fill,
    // and only while it is hovered.
    style.hoverFill = QColor::fromRgbF(1, 1, 1, 0.08);
    return style;
}

FileGridView::Style FileGridView::shelfStyle()
{
    Style style;
    // The shelf has four wider columns and taller rows; its 56 pt picture sits 2 pt inside the 60
    // pt box.
    style.columns = 4;
    style.columnWidth = 92;
    style.columnSpacing = 6;
    style.rowSpacing = 8;
    style.rowHeight = 108;
    style.imageBox = 60;
    style.imageSide = 56;
    style.nameWidth = 84;
    style.hoverFill = QColor::fromRgbF(1, 1, 1, 0.07);
    QColor selection = UIPalette::accent();
    selection.setAlphaF(0.22f);
    style.selectionFill = selection;
    style.removeButton = true;
    style.removeToolTip = QStringLiteral("Remove from shelf");
    return style;
}

FileGridView::FileGridView(Style style, IconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
    , m_icons(icons)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // An empty grid is only 2 × padding tall (24 pt in both styles) until setEntries() gives it
    // files.
    setFixedHeight(sizeFor(0).height());
    resize(sizeFor(0));
    // Any icon change repaints the whole grid; qOverload picks the argument-less update().
    connect(&m_icons, &IconCache::changed, this, qOverload<>(&QWidget::update));
}

void FileGridView::setEntries(const QList<QUrl>& entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    // Thumbnails of files no longer listed are dropped, so the hash holds only current entries.
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        if (m_entries.contains(it.key()))
            ++it;
        else
            it = m_thumbnails.erase(it);
    }
    // A press is kept by index, so one beyond the new list is forgotten before a move or release
    // can index past the end.
    if (m_press && (m_press->index < 0 || m_press->index >= m_entries.size()))
        m_press.reset();
    // Only the height is fixed. The width is left to the layout, and cellRect() centres the
    // columns in whatever width it gets.
    setFixedHeight(sizeFor(static_cast<int>(m_entries.size())).height());
    // The cell under the pointer may hold another file now.
    setHoveredIndex(underMouse() ? indexAt(mapFromGlobal(QCursor::pos())) : -1);
    update();
}

void FileGridView::setSelection(const QList<QUrl>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    update();
}

void FileGridView::setDimmed(const QList<QUrl>& dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void FileGridView::setThumbnail(const QUrl& url, const QImage& image)
{
    if (image.isNull()) {
        // Clearing a thumbnail that was never set repaints nothing.
        if (m_thumbnails.remove(url) == 0)
            return;
    } else {
        m_thumbnails.insert(url, image);
    }
    const qsizetype index = m_entries.indexOf(url);
    if (index >= 0)
        update(cellRect(static_cast<int>(index)).toAlignedRect());
}

std::optional<QUrl> FileGridView::hovered() const
{
    return m_hovered;
}

QRectF FileGridView::cellRect(int index) const
{
    const int row = index / m_style.columns;
    const int column = index % m_style.columns;
    // The columns are centred in the widget, whose width may exceed theirs.
    const double columnsWidth =
        m_style.columns * m_style.columnWidth + (m_style.columns - 1) * m_style.columnSpacing;
    // Example, stack style: the columns take 5 × 84 + 4 × 6 = 444 pt, so a 468 pt widget gives
    // left = 12 and a 500 pt one gives 28. Index 7 is row 1, column 2, at (left + 180, 116).
    const double left = std::max(m_style.padding, (width() - columnsWidth) / 2);
    return QRectF(left + column * (m_style.columnWidth + m_style.columnSpacing),
                  m_style.padding + row * (m_style.rowHeight + m_style.rowSpacing), m_style.columnWidth,
                  m_style.rowHeight);
}

QRectF FileGridView::imageRect(int index) const
{
    const QRectF cell = cellRect(index);
    const QRectF box(cell.center().x() - m_style.imageBox / 2, cell.top() + m_style.cellPadding,
                     m_style.imageBox, m_style.imageBox);
    const double side = m_style.imageSide;
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

QRectF FileGridView::removeButtonRect(int index) const
{
    const QRectF cell = cellRect(index);
    return QRectF(cell.right() - removeButtonSide - 2, cell.top() + 2, removeButtonSide, removeButtonSide);
}

int FileGridView::indexAt(const QPointF& point) const
{
    // Points in the spacing or padding between cells hit no cell and give -1.
    for (int index = 0; index < m_entries.size(); ++index) {
        if (cellRect(index).contains(point))
            return index;
    }
    return -1;
}

QSize FileGridView::sizeFor(int count) const
{
    const int rowCount = rowsFor(count);
    const double width = 2 * m_style.padding + m_style.columns * m_style.columnWidth +
                         (m_style.columns - 1) * m_style.columnSpacing;
    // Spacing is counted only between rows. Seven stack files make 2 rows: 24 + 2 × 94 + 10 = 222
    // pt.
    const double height =
        2 * m_style.padding + rowCount * m_style.rowHeight + std::max(rowCount - 1, 0) * m_style.rowSpacing;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize FileGridView::sizeHint() const
{
    return sizeFor(static_cast<int>(m_entries.size()));
}

QStringList FileGridView::nameLines(const QString& written, const QFont& font, double width)
{
    const QString name = platform::withoutBidiControls(written);
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Stopping after the second line caps the result at two lines; a name that fits on one
        // line never reaches here.
        if (lines.size() == 1) {
            // The second line takes the rest of the name, shortened in its middle to fit.
            const QString rest = name.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideMiddle, width);
            break;
        }
        // The first line is trimmed of the whitespace around its break.
        lines << name.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void FileGridView::setHoveredIndex(int index)
{
    std::optional<QUrl> hovered;
    if (index >= 0 && index < m_entries.size())
        hovered = m_entries[index];
    // hoveredChanged fires only when the hovered file really changes, compared by URL.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
    emit hoveredChanged();
}

void FileGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(nameFont());
    const QRectF dirty = QRectF(event->rect());
    for (int index = 0; index < m_entries.size(); ++index) {
        // Only cells meeting the dirty rect are painted, so setThumbnail()'s one-cell update
        // redraws one cell.
        if (cellRect(index).intersects(dirty))
            paintCell(painter, index);
    }
}

void FileGridView::paintCell(QPainter& painter, int index)
{
    const QUrl& url = m_entries[index];
    const QRectF cell = cellRect(index);
    const bool selected = m_selection.contains(url);
    const bool hovered = m_hovered == url;
    QColor fill;
    // A default QColor is invalid and means no fill for that state; selection wins when both
    // apply.
    if (selected && m_style.selectionFill.isValid())
        fill = m_style.selectionFill;
    else if (hovered && m_style.hoverFill.isValid())
        fill = m_style.hoverFill;
    if (fill.isValid())
        painter.fillPath(ContinuousRoundedRect::path(cell, cornerRadius), fill);

    // Fill and remove button at full strength; the file itself faded when it cannot be reached.
    const qreal opacity = painter.opacity();
    if (m_dimmed.contains(url))
        painter.setOpacity(opacity * 0.4);
    const QRectF image = imageRect(index);
    const qreal ratio = devicePixelRatioF();
    const auto thumbnail = m_thumbnails.constFind(url);
    if (thumbnail != m_thumbnails.constEnd()) {
        // Fitted into the square, its proportions kept.
        const QSizeF fitted = QSizeF(thumbnail->size()).scaled(image.size(), Qt::KeepAspectRatio);
        const QRectF target(image.center().x() - fitted.width() / 2, image.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, *thumbnail);
    } else {
        // The icon is requested in device pixels, rounded to a cache bucket, then scaled into the
        // square.
        const int pixels = IconCache::bucketSide(static_cast<int>(std::ceil(image.width() * ratio)));
        const QPixmap icon = m_icons.pixmap(url.toLocalFile(), pixels);
        painter.drawPixmap(image, icon, QRectF(icon.rect()));
    }

    const QFont font = painter.font();
    const QFontMetricsF metrics(font);
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    // A marked folder's path ends in '/', so QFileInfo gives an empty file name and the whole path
    // is shown instead.
    const QStringList lines = nameLines(name.isEmpty() ? url.toLocalFile() : name, font, m_style.nameWidth);
    // Names start below the picture box: 4 + 52 + 4 = 60 pt under the cell's top in the stack
    // style.
    double y = cell.top() + m_style.cellPadding + m_style.imageBox + m_style.nameSpacing;
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QString& line : lines) {
        painter.drawText(
            QRectF(cell.center().x() - m_style.nameWidth / 2, y, m_style.nameWidth, metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.height();
    }
    painter.setOpacity(opacity);

    // The button is drawn only on the hovered cell, matching where the press handler and the
    // tooltip accept it.
    if (m_style.removeButton && hovered) {
        const QRectF button = removeButtonRect(index);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128));
        painter.drawEllipse(button);
        QPen cross(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(cross);
        const QRectF mark = button.adjusted(5, 5, -5, -5);
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
        painter.setBrush(Qt::NoBrush);
    }
}

void FileGridView::mousePressEvent(QMouseEvent* event)
{
    m_press.reset();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = indexAt(event->position());
    if (index < 0)
        return;
    Press press;
    press.index = index;
    press.origin = event->position();
    // The button counts only while its cell is hovered, which is when it is painted.
    press.onRemoveButton = m_style.removeButton && m_hovered == m_entries[index] &&
                           removeButtonRect(index).contains(event->position());
    m_press = press;
}

void FileGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: it opens, and neither a drag nor a click follows.
    m_press.reset();
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position());
    if (index < 0 || (m_style.removeButton && removeButtonRect(index).contains(event->position())))
        return;
    emit doubleClicked(m_entries[index]);
}

void FileGridView::mouseMoveEvent(QMouseEvent* event)
{
    setHoveredIndex(indexAt(event->position()));
    // Hover is updated on every move. A drag starts at most once per press, never from the remove
    // button, and only while the left button is held.
    if (!m_press || m_press->dragged || m_press->onRemoveButton || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - m_press->origin;
    // Squared distances avoid a square root: a move of (3, 2) gives 13 ≤ 16 and stays a click,
    // while (3, 3) gives 18 and starts the drag.
    if (moved.x() * moved.x() + moved.y() * moved.y() <= clickSlop * clickSlop)
        return;
    // The press is marked before the starter runs, because the starter may delete the grid and
    // nothing may touch members after it.
    m_press->dragged = true;
    const QList<QUrl> urls{m_entries[m_press->index]};
    if (m_startDrag)
        m_startDrag(urls); // may delete this grid
}

void FileGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    const Press press = *m_press;
    m_press.reset();
    if (press.dragged || press.index >= m_entries.size())
        return;
    const QUrl url = m_entries[press.index];
    if (press.onRemoveButton) {
        // A press that began on the button removes only if it is also released on the button.
        // Otherwise nothing is emitted, not even clicked().
        if (removeButtonRect(press.index).contains(event->position()))
            emit removeClicked(url);
        return;
    }
    emit clicked(url);
}

void FileGridView::leaveEvent(QEvent* event)
{
    // Clearing the hover also hides the remove button.
    setHoveredIndex(-1);
    QWidget::leaveEvent(event);
}

void FileGridView::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = indexAt(event->pos());
    if (index < 0)
        return;
    emit contextMenuRequested(m_entries[index], event->globalPos());
}

bool FileGridView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        // The tooltip shows only over the visible remove button and is hidden elsewhere. The event
        // is always consumed, so no default tooltip appears.
        if (m_style.removeButton && index >= 0 && m_hovered == m_entries[index] &&
            removeButtonRect(index).contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_style.removeToolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace orvik
