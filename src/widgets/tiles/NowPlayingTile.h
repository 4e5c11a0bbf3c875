#pragma once

#include "widgets/tiles/TileContent.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>

namespace orvik {

class NowPlayingMonitor;

// The now-playing widget. In a bottom dock: the artwork, the title over the artist and three
// transport buttons; in a side dock: the artwork filling the tile with one play/pause button.
// Without a track the wide tile says so and dims its buttons, which then do nothing.
class NowPlayingTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString previousButton = QStringLiteral("previous track");
    static inline const QString playPauseButton = QStringLiteral("playpause");
    static inline const QString nextButton = QStringLiteral("next track");

    explicit NowPlayingTile(NowPlayingMonitor& monitor, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString buttonAt(const TileLayout& layout, const QPointF& point) const override;
    void click(const QString& button) override;

    QString titleText() const;
    QString subtitleText() const;
    QString playPauseSymbol() const;

    // Where the wide tile's artwork and buttons stand (the buttons in the order above), and the
    // compact tile's one button.
    static QRectF artworkFrame(const TileLayout& layout);
    static QList<QRectF> buttonFrames(const TileLayout& layout);
    static QRectF compactButtonFrame(const TileLayout& layout);

private:
    void paintArtwork(QPainter& painter, const QRectF& frame, double radius, double size);

    NowPlayingMonitor& m_monitor;
    // The artwork scaled to the size last drawn, so a repaint costs no resampling.
    QPixmap m_scaledArtwork;
    qint64 m_scaledKey = 0;
};

} // namespace orvik
