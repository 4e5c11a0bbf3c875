#pragma once

#include "settings/blocks/layouts/ItemListLayout.h"

namespace orvik {

// Items side by side at their preferred sizes, left to right, wrapping onto a new line when the
// next one would not fit; each line is as high as its tallest item. Its height follows its
// width, so whoever holds it grows a line at a time.
class FlowLayout : public ItemListLayout {
    Q_OBJECT
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace orvik
