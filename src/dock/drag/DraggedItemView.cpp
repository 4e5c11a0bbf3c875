#include "dock/drag/DraggedItemView.h"

#include "animation/AnimationDriver.h"
#include "animation/AnimationTransaction.h"
#include "dock/drag/DragVisual.h"
#include "dock/icons/AppIconView.h"
#include "dock/view/TilePainter.h"
#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockFont.h"
#include "platform/linux/themes/Symbols.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// One spring carries the whole outside look: offset, dimming, shrinking and the label.
constexpr Animation outsideSpring = Animation::spring(0.3, 0.78);
constexpr double outsideOffset = 14;
constexpr double outsideOpacity = 0.6;
constexpr double outsideScale = 0.88;
constexpr double stackSpacing = 8;
constexpr double shadowAlpha = 0.35;
constexpr double shadowRadius = 10;
constexpr double shadowDrop = 6;
constexpr double labelFontSize = 11;

const QString& removeText()
{
    static const QString text = QStringLiteral("Remove");
    return text;
}

} // namespace

DraggedItemView::DraggedItemView(const DockDrag& drag, const DockSettings& settings, bool live,
                                 TilePainter& tiles, IconCache& icons, AnimationDriver& driver,
                                 QWidget* parent)
    : QWidget(parent)
    , m_drag(drag)
    , m_settings(settings)
    , m_live(live)
    , m_tiles(&tiles)
    , m_icons(icons)
    , m_driver(driver)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The view is built in its state of the moment; only later changes move.
    m_outside.setValue(isOutside() ? 1.0 : 0.0);
    m_edge.setValue(targetIconEdge());
    m_shadow.setValue(isSettled() ? 0.0 : shadowAlpha);
    connect(this, &DraggedItemView::changed, this, qOverload<>(&QWidget::update));
    if (m_live) {
        DragVisual& visual = DragVisual::shared();
        connect(&visual, &DragVisual::isOutsideChanged, this, &DraggedItemView::retarget);
        connect(&visual, &DragVisual::settleSizeChanged, this, &DraggedItemView::retarget);
    }
}

DraggedItemView::~DraggedItemView()
{
    m_driver.stop(this);
}

double DraggedItemView::liftFactor(const DockSettings& settings)
{
    return settings.magnification ? std::min(settings.magnificationScale, 1.5) : 1.15;
}

void DraggedItemView::setDrag(const DockDrag& drag)
{
    if (drag == m_drag)
        return;
    m_drag = drag;
    retarget();
}

bool DraggedItemView::isOutside() const
{
    return m_live ? DragVisual::shared().isOutside() : m_drag.isOutside;
}

double DraggedItemView::targetIconEdge() const
{
    if (m_live) {
        if (const auto settle = DragVisual::shared().settleSize())
            return *settle;
    }
    if (m_drag.isSettling)
        return m_settings.iconSize;
    return m_settings.iconSize * liftFactor(m_settings);
}

bool DraggedItemView::isSettled() const
{
    return m_drag.isSettling || (m_live && DragVisual::shared().settleSize().has_value());
}

void DraggedItemView::retarget()
{
    const qint64 now = m_driver.nowMs();
    m_outside.setTarget(isOutside() ? 1.0 : 0.0, outsideSpring, now);
    // The settle size and the settling flag change under the animation of whoever set them.
    const Animation animation = AnimationTransaction::currentOr(Animation::immediate());
    m_edge.setTarget(targetIconEdge(), animation, now);
    m_shadow.setTarget(isSettled() ? 0.0 : shadowAlpha, animation, now);
    startFrames();
    emit changed();
}

void DraggedItemView::startFrames()
{
    m_driver.run(this, [this](qint64 now) {
        emit changed();
        return m_outside.isAnimating(now) || m_edge.isAnimating(now) || m_shadow.isAnimating(now);
    });
}

double DraggedItemView::outsideProgress() const
{
    return m_outside.value(m_driver.nowMs());
}

double DraggedItemView::iconEdge() const
{
    // Between nothing and the larger of the lifted icon and its slot, whatever the spring shows.
    double largest = m_settings.iconSize * liftFactor(m_settings);
    if (m_live)
        largest = std::max(largest, DragVisual::shared().settleSize().value_or(0.0));
    const double edge = m_edge.value(m_driver.nowMs());
    return edge > 0 ? std::min(edge, largest) : 0.0;
}

double DraggedItemView::shadowOpacity() const
{
    return std::clamp(m_shadow.value(m_driver.nowMs()), 0.0, 1.0);
}

double DraggedItemView::iconOpacity() const
{
    return std::clamp(1.0 - (1.0 - outsideOpacity) * outsideProgress(), 0.0, 1.0);
}

double DraggedItemView::iconScale() const
{
    return 1.0 - (1.0 - outsideScale) * outsideProgress();
}

QPointF DraggedItemView::iconOffset() const
{
    // The stack of icon and label is centred: the label's arrival lifts the icon by half of it,
    // and the whole stack sinks by the outside offset.
    const double o = outsideProgress();
    return QPointF(0, o * (outsideOffset - (stackSpacing + removeLabelSize().height()) / 2));
}

double DraggedItemView::removeLabelProgress() const
{
    // The spring back to the inside look runs on after the return: a label drawn along with it
    // would offer a removal the release no longer performs.
    return isOutside() ? std::clamp(outsideProgress(), 0.0, 1.0) : 0.0;
}

QSizeF DraggedItemView::removeLabelSize() const
{
    const QFontMetricsF metrics(dockFont(labelFontSize, QFont::DemiBold));
    const double symbol = std::ceil(metrics.height());
    return QSizeF(8 + symbol + 4 + metrics.horizontalAdvance(removeText()) + 8,
                  4 + std::max(symbol, metrics.height()) + 4);
}

// --- Painting --------------------------------------------------------------------------------

void DraggedItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintAt(painter, QRectF(rect()).center());
}

void DraggedItemView::paintAt(QPainter& painter, const QPointF& centre)
{
    const double edge = iconEdge();
    if (!(edge > 0))
        return;
    const QPointF iconCentre = centre + iconOffset();

    using Case = DockEntry::Content::Case;
    QSizeF size(edge, edge);
    if (const auto* spacer = m_drag.content.asSpacer())
        size = QSizeF(std::max(12.0, spacer->width), edge * 0.8);
    else if (m_drag.content.is(Case::separator))
        size = QSizeF(3, edge * 0.7);
    const QRectF frame(iconCentre - QPointF(size.width() / 2, size.height() / 2), size);

    painter.save();
    painter.translate(iconCentre);
    const double scale = iconScale();
    painter.scale(scale, scale);
    painter.translate(-iconCentre);
    painter.setOpacity(painter.opacity() * iconOpacity());
    const double shadow = shadowOpacity();
    if (shadow > 0.001) {
        const bool square = !m_drag.content.asSpacer() && !m_drag.content.is(Case::separator);
        const double radius = square ? edge * 0.22 : std::min(size.width(), size.height()) / 2;
        BlurredShadow::drawRoundedRect(painter, frame, radius, QColor::fromRgbF(0, 0, 0, shadow),
                                       shadowRadius, QPointF(0, shadowDrop));
    }
    paintContent(painter, frame);
    painter.restore();

    if (const double label = removeLabelProgress(); label > 0.001) {
        const QPointF labelCentre =
            iconCentre + QPointF(0, edge / 2 + stackSpacing + removeLabelSize().height() / 2);
        paintRemoveLabel(painter, labelCentre, label);
    }
}

void DraggedItemView::paintContent(QPainter& painter, const QRectF& frame)
{
    using Case = DockEntry::Content::Case;
    switch (m_drag.content.which()) {
    case Case::app:
        AppIconView::paint(painter, frame, m_drag.content.asApp()->path, m_settings, m_icons);
        return;
    case Case::spacer: {
        // The stroke lies inside the shape.
        const double line = 1.5;
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.7), line);
        pen.setDashPattern({4 / line, 3 / line});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousRoundedRect::path(frame.adjusted(line / 2, line / 2, -line / 2, -line / 2),
                                                     8 - line / 2));
        return;
    }
    case Case::separator:
        painter.fillPath(ContinuousRoundedRect::capsule(frame), QColor::fromRgbF(1, 1, 1, 0.7));
        return;
    case Case::widget:
    case Case::folder:
    case Case::trash:
        break;
    }
    if (!m_tiles)
        return;
    // Lifted as a one-icon square of its own kind, compact on a side dock, whatever the tile's
    // own scales; under an id of its own so no state of the tile (bounce, drop glow) shows.
    DockEntry lifted;
    lifted.id = QStringLiteral("lifted:") + m_drag.id;
    lifted.content = m_drag.content;
    TileState state;
    state.scale = m_settings.iconSize > 0 ? frame.width() / m_settings.iconSize : 1;
    state.position = m_settings.position;
    m_tiles->paint(painter, lifted, frame, state, m_settings);
}

void DraggedItemView::paintRemoveLabel(QPainter& painter, const QPointF& centre, double progress)
{
    const QFont font = dockFont(labelFontSize, QFont::DemiBold, painter.device());
    const QFontMetricsF metrics(font);
    const QSizeF size = removeLabelSize();
    const QRectF capsule(centre - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(progress, 0.0, 1.0));
    const double scale = 0.6 + 0.4 * progress;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.fillPath(ContinuousRoundedRect::capsule(capsule), QColor::fromRgbF(0, 0, 0, 0.65));
    const double symbol = std::ceil(metrics.height());
    const QRectF symbolRect(capsule.left() + 8, capsule.center().y() - symbol / 2, symbol, symbol);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(symbolRect.topLeft(),
                       platform::Symbols::pixmap(QStringLiteral("xmark.circle.fill"),
                                                 static_cast<int>(symbol), Qt::white, ratio));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF textRect(symbolRect.right() + 4, capsule.top(), capsule.right() - 8 - symbolRect.right() - 4,
                          capsule.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, removeText());
    painter.restore();
}

} // namespace orvik
