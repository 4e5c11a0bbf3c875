#pragma once

#include <QAbstractButton>
#include <QString>

namespace orvik {

// One action of the item options popover: a symbol and a title on a row that lights up under
// the pointer; the whole row takes the click. Destructive rows are drawn in red.
class OptionRow : public QAbstractButton {
    Q_OBJECT
public:
    OptionRow(const QString& title, const QString& symbol, bool isDestructive, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool isDestructive() const { return m_isDestructive; }
    bool isHovered() const { return m_isHovered; }
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int symbolColumnWidth = 18;
    static constexpr int gap = 10;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 5;
    static constexpr double cornerRadius = 6;

    // The label's colour: red when destructive, else white, dimmed while not hovered.
    static QColor foreground(bool isDestructive, bool isHovered);
    // What the row is filled with; transparent while not hovered.
    static QColor background(bool isDestructive, bool isHovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    QString m_symbol;
    bool m_isDestructive;
    bool m_isHovered = false;
};

} // namespace orvik
