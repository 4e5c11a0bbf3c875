#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvik {

class IconCache;

// The grid of files in a folder stack and on the file shelf: one cell per file with its icon (or
// a thumbnail) and its name on at most two lines, in fixed columns. It paints the cells itself,
// so a grid of 80 files is one widget, and turns the pointer into the cells' gestures:
// - hovering highlights the cell under the pointer;
// - a press released without moving more than 4 pt is a click, a second press a double click;
// - a press that moves further drags the cell's file out (startDrag decides how);
// - a right click asks for the cell's context menu.
class FileGridView : public QWidget {
    Q_OBJECT

public:
    // The measures of one kind of grid, in points.
    struct Style {
        int columns = 5;
        double columnWidth = 84;
        double columnSpacing = 6;
        double rowSpacing = 10;
        double rowHeight = 94;  // a cell's height; rows follow each other at rowHeight + rowSpacing
        double padding = 12;    // around the grid
        double cellPadding = 4; // around a cell's content
        double imageBox = 52;   // the square the picture sits in
        double imageSide = 52;  // the picture, fitted into a square of this side
        double nameWidth = 78;
        double nameSpacing = 4;    // between the picture and the name
        QColor hoverFill;          // behind a hovered cell
        QColor selectionFill;      // behind a selected cell (wins over hover)
        bool removeButton = false; // a remove button in a hovered cell's top-trailing corner
        QString removeToolTip;
    };

    static Style stackStyle();
    static Style shelfStyle();

    // The furthest a press may move and still be a click: 4 pt.
    static constexpr double clickSlop = 4;

    FileGridView(Style style, IconCache& icons, QWidget* parent = nullptr);

    const Style& style() const { return m_style; }

    // The files, in the order shown. Keeps the hover, the selection and the thumbnails of the
    // files that stay.
    void setEntries(const QList<QUrl>& entries);
    const QList<QUrl>& entries() const { return m_entries; }
    void setSelection(const QList<QUrl>& selection);
    // The files drawn faded: those that cannot be reached now.
    void setDimmed(const QList<QUrl>& dimmed);
    const QList<QUrl>& dimmed() const { return m_dimmed; }
    // A picture to show instead of `url`'s icon; a null image puts the icon back.
    void setThumbnail(const QUrl& url, const QImage& image);
    bool hasThumbnail(const QUrl& url) const { return m_thumbnails.contains(url); }

    std::optional<QUrl> hovered() const;

    // Runs a drag of `urls` that left the grid; it may delete the grid.
    void setDragStarter(std::function<void(const QList<QUrl>& urls)> starter)
    {
        m_startDrag = std::move(starter);
    }

    // Geometry, in the widget's coordinates.
    int rows() const { return rowsFor(static_cast<int>(m_entries.size())); }
    int rowsFor(int count) const { return (count + m_style.columns - 1) / m_style.columns; }
    QRectF cellRect(int index) const;
    QRectF imageRect(int index) const;
    QRectF removeButtonRect(int index) const;
    int indexAt(const QPointF& point) const;
    // The width and height the grid needs for `count` files, padding included.
    QSize sizeFor(int count) const;
    QSize sizeHint() const override;

    // `name` broken into at most two lines of `width` in `font`, the rest of a longer name elided.
    // A file's name is anybody's: it is shown as written, its bidirectional controls left out.
    static QStringList nameLines(const QString& name, const QFont& font, double width);

signals:
    void clicked(const QUrl& url);
    void doubleClicked(const QUrl& url);
    void removeClicked(const QUrl& url);
    void contextMenuRequested(const QUrl& url, const QPoint& globalPos);
    void hoveredChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Press {
        int index = -1;
        QPointF origin;
        bool onRemoveButton = false;
        bool dragged = false;
    };

    void setHoveredIndex(int index);
    void paintCell(QPainter& painter, int index);

    Style m_style;
    IconCache& m_icons;
    QList<QUrl> m_entries;
    QList<QUrl> m_selection;
    QList<QUrl> m_dimmed;
    QHash<QUrl, QImage> m_thumbnails;
    std::optional<QUrl> m_hovered;
    std::optional<Press> m_press;
    std::function<void(const QList<QUrl>&)> m_startDrag;
};

} // namespace orvik
