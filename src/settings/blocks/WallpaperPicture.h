#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace orvik {

// The desktop picture behind the settings window's backdrops (WallpaperBackground), asked of
// platform::DesktopPicture once per process, when a backdrop is first drawn: it is read away from
// the GUI thread, which draws the gradient until it comes. One 1400-wide copy serves every
// backdrop. GUI thread only.
class WallpaperPicture : public QObject {
    Q_OBJECT
public:
    static WallpaperPicture& shared();

    // The picture once it has come, none before it comes and when the desktop has none. The first
    // call asks for it.
    const std::optional<QImage>& picture();
    // Redraws `widget` when the picture comes, once: it drew the gradient meanwhile.
    void redrawOnArrival(QWidget* widget);

    // Redraws a picture 1400 wide and h × 1400 / max(w, 1) high; none for a null picture.
    static std::optional<QImage> redrawn(const QImage& picture);
    static constexpr int redrawnWidth = 1400;

    // Tests: forget the picture, and drop an answer still to come, so the next use asks again.
    void resetForTesting();

signals:
    // The picture has come: whoever drew the gradient draws again. Not when the desktop has none.
    void arrived();

private:
    void take(const QImage& image);

    std::optional<QImage> m_picture;
    bool m_asked = false;
    // What the answer asked for is handed to; gone once the answer is no longer wanted.
    QPointer<QObject> m_asking;
};

} // namespace orvik
