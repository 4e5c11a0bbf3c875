#pragma once

#include "settings/blocks/HoverEase.h"

#include <QAbstractButton>
#include <QString>

#include <functional>

class QPainter;

namespace orvik {

// One look on the Themes page: its preview over the desktop picture (growing slightly while
// the pointer is over the card), its title, and a check mark with an accent border when it is
// the look chosen last. The whole card takes clicks (clicked()).
class ThemeCard : public QAbstractButton {
    Q_OBJECT
public:
    // Paints the preview into the preview area (already clipped and scaled for hover).
    using Preview = std::function<void(QPainter&, const QRectF&)>;

    ThemeCard(const QString& title, bool isSelected, Preview preview, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hover.isHovered(); }
    // How far the hover look has come in, 0 … 1.
    double hoverProgress() const { return m_hover.progress(); }
    // The preview's inputs changed.
    void refreshPreview() { update(); }

    QRectF previewArea() const;
    QRectF titleArea() const;

    static constexpr int padding = 10;
    static constexpr int previewHeight = 110;
    static constexpr int spacing = 10;
    static constexpr int titleHeight = 20;
    static constexpr double cornerRadius = 16;
    static constexpr double previewRadius = 12;
    static constexpr double hoverScale = 1.05;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Preview m_preview;
    bool m_selected = false;
    HoverEase m_hover;
};

} // namespace orvik
