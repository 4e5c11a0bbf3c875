#include "widgets/tiles/NowPlayingTile.h"

#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "widgets/NowPlayingMonitor.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

struct WideMetrics {
    double h = 0; // the tile's height
    double s = 0; // the text scale
    double titleHeight = 0;
    double subtitleHeight = 0;
    double buttonSide = 0;
    double columnTop = 0;
    double columnLeft = 0;
    double columnRight = 0;
};

WideMetrics wideMetrics(const TileLayout& layout)
{
    WideMetrics m;
    m.h = layout.height;
    m.s = layout.scaledSize();
    // Line heights of the system font, measured without a painter so hit-testing agrees.
    m.titleHeight = QFontMetricsF(dockFont(std::max(m.s * 0.25, 0.5), QFont::DemiBold)).height();
    m.subtitleHeight = QFontMetricsF(dockFont(std::max(m.s * 0.2, 0.5), QFont::Normal)).height();
    m.buttonSide = m.s * 0.22;
    const double column = m.titleHeight + m.subtitleHeight + m.s * 0.02 + m.buttonSide + 2 * m.s * 0.04;
    m.columnTop = layout.box.center().y() - column / 2;
    const double pad = m.h * 0.1;
    m.columnLeft = layout.box.left() + pad + m.h * 0.8 + m.s * 0.14;
    m.columnRight = layout.box.right() - pad;
    return m;
}

} // namespace

NowPlayingTile::NowPlayingTile(NowPlayingMonitor& monitor, AnimationDriver& driver, QObject* parent)
    : TileContent(parent)
    , m_monitor(monitor)
    , m_before(current())
    , m_shown(m_before)
    , m_fade(driver, 1.0)
{
    connect(&monitor, &NowPlayingMonitor::trackChanged, this, &NowPlayingTile::trackChanged);
    connect(&monitor, &NowPlayingMonitor::artworkChanged, this, &TileContent::changed);
    connect(&m_fade, &Glide::moved, this, &TileContent::changed);
}

NowPlayingTile::Shown NowPlayingTile::current() const
{
    return {titleText(), subtitleText(), playPauseSymbol(), m_monitor.track().has_value()};
}

void NowPlayingTile::trackChanged()
{
    const Shown next = current();
    if (next != m_shown) {
        // A fade cut short starts again from whichever side showed more.
        if (m_fade.value() >= 0.5)
            m_before = m_shown;
        m_shown = next;
        m_fade.setValue(0.0);
        m_fade.setTarget(1.0, trackAnimation);
    }
    emit changed();
}

QString NowPlayingTile::titleText() const
{
    const auto& track = m_monitor.track();
    return track ? track->title : QStringLiteral("Nothing playing");
}

QString NowPlayingTile::subtitleText() const
{
    const auto& track = m_monitor.track();
    return track ? track->artist : QStringLiteral("Play music in any player");
}

QString NowPlayingTile::playPauseSymbol() const
{
    const auto& track = m_monitor.track();
    return track && track->isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QRectF NowPlayingTile::artworkFrame(const TileLayout& layout)
{
    const double side = layout.height * 0.8;
    return {layout.box.left() + layout.height * 0.1, layout.box.center().y() - side / 2, side, side};
}

QList<QRectF> NowPlayingTile::buttonFrames(const TileLayout& layout)
{
    const WideMetrics m = wideMetrics(layout);
    const double top = m.columnTop + m.titleHeight + m.subtitleHeight + 2 * m.s * 0.04 + m.s * 0.02;
    QList<QRectF> frames;
    double left = m.columnLeft;
    for (int i = 0; i < 3; ++i) {
        frames << QRectF(left, top, m.buttonSide, m.buttonSide);
        left += m.buttonSide + m.s * 0.26;
    }
    return frames;
}

QRectF NowPlayingTile::compactButtonFrame(const TileLayout& layout)
{
    const double side = layout.size * 0.32;
    const double pad = layout.size * 0.08;
    return {layout.box.right() - pad - side, layout.box.bottom() - pad - side, side, side};
}

void NowPlayingTile::paintArtwork(QPainter& painter, const QRectF& frame, double radius, double size)
{
    const QPainterPath shape = ContinuousRoundedRect::path(frame, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QImage& artwork = m_monitor.artwork();
    if (!artwork.isNull()) {
        // Filled, not fitted: the image covers the frame and its overflow is cut away.
        const double scale = TileDrawing::pixelScale(painter);
        const QSize pixels(qCeil(frame.width() * scale), qCeil(frame.height() * scale));
        const qint64 key =
            artwork.cacheKey() ^ (qint64(pixels.width()) << 40) ^ (qint64(pixels.height()) << 20);
        if (m_scaledArtwork.isNull() || key != m_scaledKey) {
            const QImage filled =
                artwork.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect middle((filled.width() - pixels.width()) / 2, (filled.height() - pixels.height()) / 2,
                               pixels.width(), pixels.height());
            m_scaledArtwork = QPixmap::fromImage(filled.copy(middle));
            m_scaledKey = key;
        }
        QBrush brush(m_scaledArtwork);
        QTransform place;
        place.translate(frame.left(), frame.top());
        place.scale(frame.width() / m_scaledArtwork.width(), frame.height() / m_scaledArtwork.height());
        brush.setTransform(place);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setBrush(brush);
        painter.drawPath(shape);
    } else {
        QLinearGradient placeholder(frame.topLeft(), frame.bottomRight());
        placeholder.setColorAt(0, standardColor(StandardColor::pink));
        placeholder.setColorAt(1, standardColor(StandardColor::purple));
        painter.setBrush(placeholder);
        painter.drawPath(shape);
        TileDrawing::symbol(painter, frame.center(), QStringLiteral("music.note"), size * 0.3,
                            TileDrawing::white(0.9));
    }
    painter.restore();
}

void NowPlayingTile::paint(QPainter& painter, const TileLayout& layout)
{
    const bool hasTrack = m_monitor.track().has_value();
    if (layout.compact) {
        paintArtwork(painter, layout.box, layout.radius, layout.size);
        if (!hasTrack)
            return;
        const QRectF button = compactButtonFrame(layout);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
        painter.drawEllipse(button);
        painter.restore();
        TileDrawing::symbol(painter, button.center(), playPauseSymbol(), layout.size * 0.16, Qt::white);
        return;
    }
    const WideMetrics m = wideMetrics(layout);
    const QRectF artwork = artworkFrame(layout);
    BlurredShadow::drawRoundedRect(painter, artwork, m.h * 0.14, QColor::fromRgbF(0, 0, 0, 0.35f), 4,
                                   QPointF(0, 2));
    paintArtwork(painter, artwork, m.h * 0.14, layout.size);

    // What changed with the track fades from the old to the new; what stayed is drawn once.
    const double p = std::clamp(m_fade.value(), 0.0, 1.0);
    const auto fading = [&](const QString& before, const QString& now, const auto& draw) {
        if (before == now || p >= 1) {
            draw(now, 1.0);
            return;
        }
        draw(before, 1 - p);
        draw(now, p);
    };
    const double width = std::max(m.columnRight - m.columnLeft, 0.0);
    double top = m.columnTop;
    fading(m_before.title, m_shown.title, [&](const QString& text, double opacity) {
        TileDrawing::text(painter, QRectF(m.columnLeft, top, width, m.titleHeight), text, m.s * 0.25,
                          QFont::DemiBold, TileDrawing::white(opacity), Qt::AlignLeft | Qt::AlignVCenter);
    });
    top += m.titleHeight + m.s * 0.04;
    fading(m_before.subtitle, m_shown.subtitle, [&](const QString& text, double opacity) {
        TileDrawing::text(painter, QRectF(m.columnLeft, top, width, m.subtitleHeight), text, m.s * 0.2,
                          QFont::Normal, TileDrawing::white(0.6 * opacity), Qt::AlignLeft | Qt::AlignVCenter);
    });
    const auto rowOpacity = [](const Shown& shown) { return shown.hasTrack ? 1.0 : 0.35; };
    const double row = rowOpacity(m_before) + (rowOpacity(m_shown) - rowOpacity(m_before)) * p;
    const QList<QRectF> frames = buttonFrames(layout);
    painter.save();
    painter.setOpacity(painter.opacity() * row);
    TileDrawing::symbol(painter, frames[0].center(), QStringLiteral("backward.fill"), m.buttonSide, Qt::white);
    fading(m_before.playPause, m_shown.playPause, [&](const QString& symbol, double opacity) {
        // Faded by the painter, not the colour: the symbol's picture is kept per colour.
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        TileDrawing::symbol(painter, frames[1].center(), symbol, m.buttonSide, Qt::white);
        painter.restore();
    });
    TileDrawing::symbol(painter, frames[2].center(), QStringLiteral("forward.fill"), m.buttonSide, Qt::white);
    painter.restore();
}

QString NowPlayingTile::buttonAt(const TileLayout& layout, const QPointF& point) const
{
    if (layout.compact) {
        if (m_monitor.track() && compactButtonFrame(layout).contains(point))
            return playPauseButton;
        return {};
    }
    // Disabled buttons still take their clicks, and do nothing with them.
    const QString ids[] = {previousButton, playPauseButton, nextButton};
    const QList<QRectF> frames = buttonFrames(layout);
    for (int i = 0; i < 3; ++i) {
        if (frames[i].contains(point))
            return ids[i];
    }
    return {};
}

void NowPlayingTile::click(const QString& button)
{
    if (!m_monitor.track())
        return;
    if (button == previousButton || button == playPauseButton || button == nextButton)
        m_monitor.send(button);
}

} // namespace orvik
