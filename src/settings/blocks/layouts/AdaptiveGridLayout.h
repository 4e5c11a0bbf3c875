#pragma once

#include "settings/blocks/layouts/ItemListLayout.h"

namespace orvik {

// A grid of as many equal columns as fit at a minimum width each (at least one), filled row
// by row in order; each row is as high as its tallest item. Keyed lists (theme cards, custom
// icon cells) keep their widgets in it through insertWidget/removeWidget/indexOf.
class AdaptiveGridLayout : public ItemListLayout {
    Q_OBJECT
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);

    // How many columns a width holds.
    int columnCount(int width) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
};

} // namespace orvik
