#pragma once

#include "settings/blocks/HoverEase.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace orvik {

// A large button of a page (the Dock page's "Add App", "Spacer", ...): a symbol on a rounded
// plate over a short title, on a card. Hovering eases in the accent on the symbol, a brighter
// border and a slight growth. The whole tile takes clicks (clicked()).
class ActionTile : public QAbstractButton {
    Q_OBJECT
public:
    // `color` is the caller's colour for the tile: the hovered plate takes a faint wash of it.
    ActionTile(const QString& title, const QString& symbol, const QColor& color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QColor color() const { return m_color; }
    bool isHovered() const { return m_hover.isHovered(); }
    // How far the hover look has eased in, 0 … 1.
    double hoverProgress() const { return m_hover.progress(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF titleRect(double width) const;

    QString m_symbol;
    QColor m_color;
    HoverEase m_hover;
};

} // namespace orvik
