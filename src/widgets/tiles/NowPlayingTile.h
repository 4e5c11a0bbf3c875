#pragma once

#include "animation/Glide.h"
#include "widgets/tiles/TileContent.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>

namespace orvik {

class NowPlayingMonitor;

// The now-playing widget. In a bottom dock: the artwork, the title over the artist and three
// transport buttons; in a side dock: the artwork filling the tile with one play/pause button.
// Without a track the wide tile says so and dims its buttons, which then do nothing. When the
// track changes, the wide tile's texts, play/pause symbol and buttons' dimming fade from the old
// to the new; artwork that arrives later just appears.
class NowPlayingTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString previousButton = QStringLiteral("previous track");
    static inline const QString playPauseButton = QStringLiteral("playpause");
    static inline const QString nextButton = QStringLiteral("next track");

    // How a track change fades in.
    static constexpr Animation trackAnimation = Animation::easeInOut(0.25);

    NowPlayingTile(NowPlayingMonitor& monitor, AnimationDriver& driver, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString buttonAt(const TileLayout& layout, const QPointF& point) const override;
    void click(const QString& button) override;

    QString titleText() const;
    QString subtitleText() const;
    QString playPauseSymbol() const;

    // What the wide tile shows of a track, and how far it has faded from the one before (0 … 1).
    struct Shown {
        QString title;
        QString subtitle;
        QString playPause;
        bool hasTrack = false;
        bool operator==(const Shown&) const = default;
    };
    const Shown& shownBefore() const { return m_before; }
    const Shown& shown() const { return m_shown; }
    double fadeProgress() const { return m_fade.value(); }
    const Glide& fade() const { return m_fade; }

    // Where the wide tile's artwork and buttons stand (the buttons in the order above), and the
    // compact tile's one button.
    static QRectF artworkFrame(const TileLayout& layout);
    static QList<QRectF> buttonFrames(const TileLayout& layout);
    static QRectF compactButtonFrame(const TileLayout& layout);

private:
    void paintArtwork(QPainter& painter, const QRectF& frame, double radius, double size);
    void trackChanged();
    Shown current() const;

    NowPlayingMonitor& m_monitor;
    // The wide tile fades from `m_before` to `m_shown`.
    Shown m_before;
    Shown m_shown;
    Glide m_fade;
    // The artwork scaled to the size last drawn, so a repaint costs no resampling.
    QPixmap m_scaledArtwork;
    qint64 m_scaledKey = 0;
};

} // namespace orvik
