#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace orvik {

// The desktop picture behind the live preview, the theme and profile cards and the style
// miniatures: the picture scaled to fill (and cropped by the bounds), or a diagonal
// indigo-purple-orange gradient when there is none, and until it has come (WallpaperPicture): a
// backdrop that drew the gradient meanwhile draws again once it comes.
class WallpaperBackground : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperBackground(QWidget* parent = nullptr);

    // Paints the backdrop into `rect`; for painters that draw their own miniatures, which call
    // WallpaperPicture::redrawOnArrival() to be drawn again once the picture has come.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The backdrop at this widget's size: a frame of the preview above repaints it often.
    QPixmap m_cache;
};

} // namespace orvik
