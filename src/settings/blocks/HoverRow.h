#pragma once

#include <QWidget>

namespace orvik {

// A list row that knows whether the pointer is anywhere over it (its children included) and
// then shows a faint rounded plate behind its content.
class HoverRow : public QWidget {
    Q_OBJECT
public:
    explicit HoverRow(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

    static constexpr double cornerRadius = 10;

signals:
    void hoveredChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};

} // namespace orvik
