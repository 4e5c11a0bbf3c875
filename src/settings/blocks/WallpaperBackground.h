#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QPainter;

namespace orvik {

// The desktop picture behind the live preview, the theme and profile cards and the style
// miniatures: the picture scaled to fill (and cropped by the bounds), or, without one, a
// diagonal indigo-purple-orange gradient. The picture is read once per process, on first use,
// and one 1400-wide copy serves every backdrop.
class WallpaperBackground : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperBackground(QWidget* parent = nullptr);

    // Paints the backdrop into `rect`; for painters that draw their own miniatures.
    static void paint(QPainter& painter, const QRectF& rect);

    // The desktop picture as loaded on first use (from platform::DesktopPicture), or none.
    static const std::optional<QImage>& desktopPicture();
    // Redraws a picture 1400 wide and h × 1400 / max(w, 1) high; none for a null picture.
    static std::optional<QImage> redrawn(const QImage& picture);
    static constexpr int redrawnWidth = 1400;

    // Tests: forget the loaded picture, so the next use loads again.
    static void resetForTesting();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The backdrop at this widget's size: a frame of the preview above repaints it often.
    QPixmap m_cache;
};

} // namespace orvik
