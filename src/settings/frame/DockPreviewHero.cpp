/*
 * Builds the settings window's preview strip: a wallpaper backdrop over the whole widget, a dock
 * view and a caption pinned to the top left. The dock view comes from the context's factory when
 * it gives one, and is otherwise a DockView. previewLayout works out the dock's unscaled size from
 * its entries and settings, plus a scale that fits it in the widget. relayout applies that size
 * and scale to the dock and backdrop. Entry and settings changes queue one relayout for the next
 * event-loop turn, while resizes relayout at once.
 */
#include "settings/frame/DockPreviewHero.h"

#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/WallpaperBackground.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// "Live preview · hover, drag, try it" with its symbol on a dark capsule. Never takes the
// pointer, so hovering the dock under it still works.
class HeroCaption : public QWidget {
public:
    explicit HeroCaption(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("DockPreviewHero.caption"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(SettingsStyle::font(11, QFont::DemiBold));
        // The caption is sized once from its font; its text is fixed, so it needs no later resize.
        resize(sizeHint());
    }

    static QString text() { return QStringLiteral("Live preview \u00B7 hover, drag, try it"); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // For example, a text advance of 200 px gives 20 + 12 + 5 + 200 = 237.
        const int width = 2 * horizontalPadding + symbolSide + symbolGap + metrics.horizontalAdvance(text());
        return QSize(width, 2 * verticalPadding + std::max(metrics.height(), symbolSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The capsule is black at alpha 89 of 255, about 35% opacity.
        painter.fillPath(ContinuousRoundedRect::capsule(rect()), QColor(0, 0, 0, 89));
        const QPixmap symbol =
            platform::Symbols::pixmap(QStringLiteral("sparkles"), symbolSide, Qt::white, devicePixelRatioF());
        // The symbol is centred vertically; the text rect starts after the symbol and the gap.
        painter.drawPixmap(QPointF(horizontalPadding, (height() - symbolSide) / 2.0), symbol);
        painter.setPen(Qt::white);
        painter.setFont(font());
        // The text rect runs past the right edge, but the text is left-aligned, so only its start
        // matters.
        painter.drawText(QRectF(horizontalPadding + symbolSide + symbolGap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 5;
    static constexpr int symbolSide = 12;
    static constexpr int symbolGap = 5;
};

constexpr int captionInset = 14;

} // namespace

DockPreviewHero::Layout DockPreviewHero::previewLayout(const QSizeF& offered, const QList<DockEntry>& entries,
                                                       const DockSettings& settings)
{
    // With magnification off the factor is 1, so the extra room for magnified icons below drops
    // out.
    const double magnification = settings.magnification ? settings.magnificationScale : 1.0;
    const double length =
        DockGeometry::totalLength(entries, settings, false) + settings.iconSize * (magnification - 1) * 2.5;
    // On top of the dock's own extent, the natural size adds a fixed 60 px across and 44 + 20 px
    // in height.
    const QSizeF natural(length + 60,
                         settings.bottomOffset +
                             magnification * DockGeometry::maxThickness(entries, settings, false) +
                             2 * settings.padding + 44 + 20);
    Layout layout;
    layout.natural = natural;
    double scale = 1;
    // The scale only ever shrinks: it starts at 1 and takes the smaller of the width fit, which
    // keeps 16 px free on each side, and the height fit. For example, a natural size of 800×150 in
    // a 600×200 area gives min(1, 568/800 ≈ 0.71, 200/150 ≈ 1.33) ≈ 0.71.
    if (natural.width() > 0)
        scale = std::min(scale, (offered.width() - 32) / natural.width());
    if (natural.height() > 0)
        scale = std::min(scale, offered.height() / natural.height());
    // A degenerate area (or settings that make no finite size) still shows something.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    layout.scale = scale;
    const QSizeF shown = natural * scale;
    // The frame is centred horizontally and sits flush with the bottom of the area.
    layout.frame =
        QRectF(QPointF((offered.width() - shown.width()) / 2, offered.height() - shown.height()), shown);
    return layout;
}

DockPreviewHero::DockPreviewHero(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_store(*context.store)
{
    setObjectName(QStringLiteral("DockPreviewHero"));
    setFixedHeight(heroHeight);
    m_backdrop = new WallpaperBackground(this);
    // The context's factory may be missing or may return null; either way, a DockView over the
    // same store is made.
    if (context.makePreviewDock)
        m_dock = context.makePreviewDock(this);
    if (!m_dock)
        m_dock = new DockView(m_store, context.running, true, this);
    m_dock->setObjectName(QStringLiteral("DockPreviewHero.dock"));
    // Widgets show live in the preview, drawn by the dock's own tiles rather than placeholders.
    if (auto* tiles = qobject_cast<DockEntryView*>(&m_dock->tilePainter()); tiles && context.widgets.makeTile)
        tiles->setWidgetPainterFactory(context.widgets.makeTile);
    // The lifted icon and the puffs of a drag are drawn over the whole preview, under the caption.
    m_dock->setPreviewOverlayArea(this);
    m_caption = new HeroCaption(this);
    // The caption sits captionInset px from the top and left.
    m_caption->move(captionInset, captionInset);
    m_caption->raise();

    connect(m_dock, &DockView::entriesChanged, this, &DockPreviewHero::scheduleRelayout);
    connect(&m_store, &DockStore::settingsChanged, this, &DockPreviewHero::scheduleRelayout);
    // Laying out once here sizes the dock before the first resize event arrives.
    relayout();
}

void DockPreviewHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DockPreviewHero::scheduleRelayout()
{
    // One pass however many store signals one change sends.
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    // The zero-delay single shot runs after the current events. Because this widget is its
    // context, it is dropped if the hero is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_relayoutQueued = false;
        relayout();
    });
}

void DockPreviewHero::relayout()
{
    m_backdrop->setGeometry(rect());
    // Sizing uses the entries the dock view reports, together with the store's current settings.
    m_layout = previewLayout(size(), m_dock->entries(), m_store.settings());
    m_dock->setViewScale(m_layout.scale);
    // toAlignedRect rounds outward to whole pixels, so the dock never gets less room than the
    // computed frame.
    m_dock->setGeometry(m_layout.frame.toAlignedRect());
}

} // namespace orvik
