#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace orvik {

class WindowPreviewController;

// The window-preview panel's content: a row of the controller's thumbnails on a dark glass
// plate, each a picture (or a placeholder when the window gave none) over its title. The cell
// under the pointer is lit; clicking it raises its window. The pointer entering or leaving the
// view is the panel's own hover, which keeps the panel up or lets it hide.
class WindowPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit WindowPreviewView(WindowPreviewController& controller, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The window id of the cell under the pointer.
    const std::optional<std::uint32_t>& hovered() const { return m_hovered; }
    // The bounds of thumbnail `index`'s cell, in the view's coordinates.
    QRect cellRect(int index) const;
    // The picture's frame inside a cell at `cell`.
    static QRect pictureRect(const QRect& cell);

    static constexpr int outerPadding = 16;
    static constexpr int rowPadding = 10;
    static constexpr int rowSpacing = 10;
    static constexpr int cellPadding = 8;
    static constexpr int cellSpacing = 6;
    static constexpr QSize pictureSize{190, 120};
    static constexpr double titleFontSize = 11;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void thumbsChanged();
    int cellAt(const QPoint& point) const;
    void setHovered(std::optional<std::uint32_t> id);
    int titleHeight() const;
    QSize cellSize() const;

    WindowPreviewController& m_controller;
    std::optional<std::uint32_t> m_hovered;
    // The cell a press started on; a release on the same cell is a click.
    int m_pressed = -1;
};

} // namespace orvik
