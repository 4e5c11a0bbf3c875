#include "dock/view/DockEntryView.h"
#include "animation/AnimationDriver.h"
#include "dock/icons/FolderIcon.h"
#include "dock/icons/IconCache.h"
#include "dock/look/DecorationCache.h"
#include "dock/look/DockLabel.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "painting/WidgetTilePainter.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "system/FolderCache.h"

#include "FakeAppCatalog.h"
#include "PictureWait.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace orvik;

namespace {

QString screenshotPath(const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

// A widget whose still part is a grey tile and whose live layer is a square in the middle, in
// the colour of the moment; counts how often each part is drawn.
class LayeredWidget : public WidgetTilePainter {
public:
    void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
               const DockSettings& settings) override
    {
        paintStill(painter, frame, params, settings);
        paintLive(painter, frame, params, settings);
    }
    bool hasLiveLayer() const override { return true; }
    void paintStill(QPainter& painter, const QRectF& frame, const WidgetTileParams&,
                    const DockSettings&) override
    {
        ++stills;
        painter.fillRect(frame, Qt::gray);
    }
    void paintLive(QPainter& painter, const QRectF& frame, const WidgetTileParams&,
                   const DockSettings&) override
    {
        ++lives;
        const QSizeF side = frame.size() / 4;
        painter.fillRect(QRectF(frame.center() - QPointF(side.width(), side.height()) / 2, side), color);
    }

    int stills = 0;
    int lives = 0;
    QColor color = Qt::red;
};

class DockEntryViewTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        platform::ensureIconThemeFallbacks();
        catalog.setFolder(dataHome() + QStringLiteral("/applications"));
        catalog.add(QStringLiteral("terminal.desktop"), QStringLiteral("Terminal")).iconName =
            QStringLiteral("utilities-terminal");
        catalog.add(QStringLiteral("browser.desktop"), QStringLiteral("Browser <b>Beta</b>")).iconName =
            QStringLiteral("web-browser");
        // Apps are named by the test's catalog, which has read its launchers.
        platform::AppCatalog::setShared(&catalog);
        IconCache::Sources iconSources;
        iconSources.catalog = &catalog;
        icons = std::make_unique<IconCache>(iconSources);

        stack = homePath() + QStringLiteral("/Stack");
        writeFile(QStringLiteral("Stack/a-notes.txt"), "notes");
        writeFile(QStringLiteral("Stack/b-page.html"), "<html></html>");
        writeFile(QStringLiteral("Stack/c-sound.ogg"), "x");
        writeFile(QStringLiteral("Stack/d-more.pdf"), "x");

        DockEntryView::Sources sources;
        sources.icons = icons.get();
        sources.badge = [this](const QString& path) { return badges.value(path); };
        sources.isTrashFull = [this] { return trashFull; };
        sources.folderListing = [](const QString& path, StackSort sort) {
            return FolderCache::listFolder(path, sort, FolderCache::listingLimit);
        };
        tiles = std::make_unique<DockEntryView>(sources, driver);
    }

    void TearDown() override
    {
        tiles.reset();
        icons.reset();
        platform::AppCatalog::setShared(nullptr);
        StoreFixture::TearDown();
    }

    // Draws one tile, its overlays included, on a dark backdrop at twice the pixel density.
    // Runs `paint`, and once more when it drew without pictures still being read.
    void settled(const std::function<void()>& paint)
    {
        paint();
        if (icons->isLoading() || platform::Pictures::shared().isWaiting()) {
            EXPECT_TRUE(test::waitForPictures([this] { return icons->isLoading(); }));
            paint();
        }
    }

    QImage render(const DockEntry& entry, const TileState& state, const DockSettings& settings)
    {
        QImage image;
        settled([&] { image = renderOnce(entry, state, settings); });
        return image;
    }

    QImage renderOnce(const DockEntry& entry, const TileState& state, const DockSettings& settings)
    {
        const QSizeF tileSize = DockGeometry::entrySize(entry, settings, state.isVertical()) * state.scale;
        const QSizeF canvas(std::max(tileSize.width() + 80, 200.0), tileSize.height() + 90);
        QImage image((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        QLinearGradient backdrop(0, 0, 0, canvas.height());
        backdrop.setColorAt(0, QColor(58, 72, 110));
        backdrop.setColorAt(1, QColor(120, 84, 130));
        painter.fillRect(QRectF(QPointF(), canvas), backdrop);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(
            QPointF((canvas.width() - tileSize.width()) / 2, canvas.height() - tileSize.height() - 16),
            tileSize);
        tiles->paint(painter, entry, frame, state, settings);
        tiles->paintOverlay(painter, entry, frame, state, settings);
        return image;
    }

    // The colour at the middle of the tile, which `render` stands 16 points above the bottom.
    QColor middleColour(const DockEntry& entry, const TileState& state, const DockSettings& settings)
    {
        const QImage image = render(entry, state, settings);
        const double height = DockGeometry::entrySize(entry, settings, false).height() * state.scale;
        return image.pixelColor(image.width() / 2, image.height() - qRound((16 + height / 2) * 2));
    }

    // Makes every widget kind draw with a new `Widget`; `made` holds the one of each kind.
    template <typename Widget> void drawWidgetsWith(std::map<WidgetKind, Widget*>& made)
    {
        tiles->setWidgetPainterFactory([&made](WidgetKind kind) {
            auto widget = std::make_unique<Widget>();
            made[kind] = widget.get();
            return widget;
        });
    }

    static DockEntry entryOf(const DockEntry::Content& content, const QString& id)
    {
        DockEntry entry;
        entry.id = id;
        entry.content = content;
        return entry;
    }

    test::FakeAppCatalog catalog;
    std::unique_ptr<IconCache> icons;
    AnimationDriver driver{clock};
    std::unique_ptr<DockEntryView> tiles;
    QHash<QString, QString> badges;
    bool trashFull = false;
    QString stack;
};

} // namespace

TEST_F(DockEntryViewTest, EveryKindOfTileIsDrawnAndSavedAsAScreenshot)
{
    DockSettings settings;
    const QString terminal = catalog.pathOf(QStringLiteral("terminal.desktop"));
    const QString browser = catalog.pathOf(QStringLiteral("browser.desktop"));
    badges.insert(terminal, QStringLiteral("12"));

    TileState plain;
    TileState running;
    running.isRunning = true;
    running.showsLabel = true;
    TileState magnified = running;
    magnified.scale = 1.5;

    struct Shot {
        QString name;
        DockEntry entry;
        TileState state;
        std::function<void()> before;
    };
    const QList<Shot> shots = {
        {QStringLiteral("tile-app-running-badge-label.png"),
         entryOf(DockEntry::Content::app(terminal, true), QStringLiteral("t")),
         running,
         {}},
        {QStringLiteral("tile-app-magnified.png"),
         entryOf(DockEntry::Content::app(browser, true), QStringLiteral("b")),
         magnified,
         {}},
        {QStringLiteral("tile-folder-fan.png"),
         entryOf(DockEntry::Content::folder(stack, StackSort::name), QStringLiteral("f")),
         plain,
         {}},
        {QStringLiteral("tile-folder-icon.png"),
         entryOf(DockEntry::Content::folder(homePath(), StackSort::name), QStringLiteral("h")), plain,
         [&] { settings.folderStackPreview = false; }},
        {QStringLiteral("tile-spacer.png"),
         entryOf(DockEntry::Content::spacer(30), QStringLiteral("s")),
         plain,
         {}},
        {QStringLiteral("tile-separator.png"),
         entryOf(DockEntry::Content::separator(), QStringLiteral("p")),
         plain,
         {}},
        {QStringLiteral("tile-trash-empty.png"),
         entryOf(DockEntry::Content::trash(), QStringLiteral("e")),
         plain,
         {}},
        {QStringLiteral("tile-trash-full.png"), entryOf(DockEntry::Content::trash(), QStringLiteral("u")),
         plain, [&] { trashFull = true; }},
        {QStringLiteral("tile-widget-clock.png"),
         entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("w1")),
         running,
         {}},
        {QStringLiteral("tile-widget-now-playing.png"),
         entryOf(DockEntry::Content::widget(WidgetKind::nowPlaying), QStringLiteral("w2")),
         plain,
         {}},
        {QStringLiteral("tile-widget-shelf.png"),
         entryOf(DockEntry::Content::widget(WidgetKind::shelf), QStringLiteral("w3")),
         plain,
         {}},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name.toStdString());
        if (shot.before)
            shot.before();
        render(shot.entry, shot.state, settings);
        clock.advance(500); // the label fades in from its first drawing
        const QImage image = render(shot.entry, shot.state, settings);
        ASSERT_TRUE(image.save(screenshotPath(shot.name)));
        // Everything but the spacer puts pixels of its own over the backdrop.
        const QImage nothing =
            render(entryOf(DockEntry::Content::spacer(30), QStringLiteral("s")), plain, settings);
        EXPECT_EQ(image == nothing, shot.entry.content.asSpacer() != nullptr);
    }

    // Files dragged over the app: grown and brightened.
    const DockEntry app = entryOf(DockEntry::Content::app(terminal, true), QStringLiteral("t"));
    const QImage before = render(app, plain, settings);
    tiles->setDropTarget(app.id);
    clock.advance(1000);
    const QImage target = render(app, plain, settings);
    ASSERT_TRUE(target.save(screenshotPath(QStringLiteral("tile-app-drop-target.png"))));
    EXPECT_NE(before, target);

    // The launch bounce at its height.
    tiles->setBouncing(app.id, true);
    clock.advance(300);
    ASSERT_TRUE(render(app, running, settings).save(screenshotPath(QStringLiteral("tile-app-bouncing.png"))));
}

TEST_F(DockEntryViewTest, WholeDockWithEveryTileKind)
{
    QList<DockItem> items;
    items << DockItem::make(DockItem::Kind::app(catalog.pathOf(QStringLiteral("terminal.desktop"))));
    items << DockItem::make(DockItem::Kind::app(catalog.pathOf(QStringLiteral("browser.desktop"))));
    items << DockItem::make(DockItem::Kind::spacer(24));
    items << DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    items << DockItem::make(DockItem::Kind::widget(WidgetKind::nowPlaying));
    items << DockItem::make(DockItem::Kind::separator());
    items << DockItem::make(DockItem::Kind::folder(stack, StackSort::name));
    items << DockItem::make(DockItem::Kind::trash());
    store().setItems(items);
    DockPointer pointer;
    DockView view(store(), nullptr, false, pointer, driver);
    auto painter = std::move(tiles);
    DockEntryView* raw = painter.get();
    view.setTilePainter(std::move(painter));
    const QSizeF size = DockGeometry::windowSize(store().entries({}), store().settings(), false);
    view.resize(qCeil(size.width()), qCeil(size.height()));
    const QRectF browser = *view.presentedFrame(view.shownEntries()[1].id);
    pointer.update(browser.center());
    const auto shoot = [&] {
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QPainter canvas(&image);
        QLinearGradient backdrop(0, 0, 0, view.height());
        backdrop.setColorAt(0, QColor(58, 72, 110));
        backdrop.setColorAt(1, QColor(120, 84, 130));
        canvas.fillRect(QRect(QPoint(), view.size()), backdrop);
        view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    shoot(); // the hovered tile's label starts fading in when first drawn
    clock.advance(1000);
    EXPECT_TRUE(shoot().save(screenshotPath(QStringLiteral("dock-tiles.png"))));
    EXPECT_GT(raw->labelOpacity(view.shownEntries()[1].id), 0.99);
    tiles.reset();
}

TEST_F(DockEntryViewTest, LabelIsShownOnlyForTheHoveredTileWithAText)
{
    const DockEntry app =
        entryOf(DockEntry::Content::app(catalog.pathOf(QStringLiteral("terminal.desktop")), true),
                QStringLiteral("a"));
    const DockEntry spacer = entryOf(DockEntry::Content::spacer(10), QStringLiteral("s"));
    TileState hovered;
    hovered.showsLabel = true;
    TileState placeholder = hovered;
    placeholder.isPlaceholder = true;
    EXPECT_TRUE(tiles->wantsLabel(app, hovered));
    EXPECT_FALSE(tiles->wantsLabel(app, TileState()));
    EXPECT_FALSE(tiles->wantsLabel(app, placeholder));
    EXPECT_FALSE(tiles->wantsLabel(spacer, hovered));
    tiles->setShowsStack(app.id, true);
    EXPECT_FALSE(tiles->wantsLabel(app, hovered));
}

// An app has the one name its launcher gives, whether the tile or the catalog is ready first: a
// tile drawn while the launcher is still being read has no label at all, and a label taken
// before the catalog knew the launcher gives way to its name when the catalog tells of it.
TEST_F(DockEntryViewTest, AnAppHasItsLaunchersNameWhicheverIsReadyFirst)
{
    const QString path = catalog.pathOf(QStringLiteral("big.desktop"));
    const DockEntry app = entryOf(DockEntry::Content::app(path, true), QStringLiteral("big"));
    TileState hovered;
    hovered.showsLabel = true;
    QSignalSpy repaints(tiles.get(), &TilePainter::repaintNeeded);

    // A later start: the tile is drawn before the installed apps are read.
    catalog.reading.insert(path);
    EXPECT_EQ(tiles->labelFor(app), QString()) << "not named after its file";
    EXPECT_FALSE(tiles->wantsLabel(app, hovered));
    catalog.add(QStringLiteral("big.desktop"), QStringLiteral("Big Name"));
    catalog.reading.clear();
    catalog.announceChange();
    EXPECT_GT(repaints.count(), 0);
    EXPECT_EQ(tiles->labelFor(app), QStringLiteral("Big Name"));

    // A launcher the catalog had read as no app at first, and learns of later.
    const QString late = catalog.pathOf(QStringLiteral("late.desktop"));
    const DockEntry lateApp = entryOf(DockEntry::Content::app(late, true), QStringLiteral("late"));
    EXPECT_EQ(tiles->labelFor(lateApp), QStringLiteral("late"));
    catalog.add(QStringLiteral("late.desktop"), QStringLiteral("Late Name"));
    catalog.announceChange();
    EXPECT_EQ(tiles->labelFor(lateApp), QStringLiteral("Late Name"));
    EXPECT_EQ(tiles->labelFor(app), QStringLiteral("Big Name"));
}

// A label that fades in or out asks for its own capsule to be repainted on each frame, the
// frame after its end included, and never for the whole dock; a drop target still does.
TEST_F(DockEntryViewTest, FadingLabelRepaintsOnlyItsCapsule)
{
    const DockEntry app =
        entryOf(DockEntry::Content::app(catalog.pathOf(QStringLiteral("terminal.desktop")), true),
                QStringLiteral("a"));
    const DockSettings settings = store().settings();
    TileState hovered;
    hovered.showsLabel = true;
    const QRectF frame(100, 100, 48, 48);
    // Its icon drawn once: the pictures of icons drawn for the first time repaint the whole dock
    // when they come.
    render(app, TileState(), settings);
    QSignalSpy everything(tiles.get(), &TilePainter::repaintNeeded);
    QSignalSpy capsule(tiles.get(), &TilePainter::overlayRepaintNeeded);

    EXPECT_TRUE(tiles->overlayReach(app, frame, TileState(), settings)->isEmpty()) << "no label yet";
    const auto reach = tiles->overlayReach(app, frame, hovered, settings);
    ASSERT_TRUE(reach);
    EXPECT_TRUE(reach->contains(DockLabel::frameFor(frame, tiles->labelFor(app), DockPosition::bottom)));

    render(app, hovered, settings); // the fade starts with the first drawing
    clock.advance(1000);
    EXPECT_EQ(everything.size(), 0);
    ASSERT_GE(capsule.size(), 10);
    for (const QList<QVariant>& call : std::as_const(capsule))
        EXPECT_EQ(call.at(0).toString(), app.id);
    EXPECT_NEAR(tiles->labelOpacity(app.id), 1, 1e-9);

    // Fading out, the label still reaches its capsule until it is gone.
    capsule.clear();
    render(app, TileState(), settings);
    EXPECT_FALSE(tiles->overlayReach(app, frame, TileState(), settings)->isEmpty());
    clock.advance(1000);
    EXPECT_EQ(everything.size(), 0);
    EXPECT_GE(capsule.size(), 10);
    EXPECT_TRUE(tiles->overlayReach(app, frame, TileState(), settings)->isEmpty());
    const qsizetype frames = capsule.size();
    clock.advance(500);
    EXPECT_EQ(capsule.size(), frames) << "no frames once the fade ended";

    tiles->setDropTarget(app.id);
    clock.advance(100);
    EXPECT_GE(everything.size(), 2);
}

// A live change (a clock's second) draws the live layer again over the kept still part; a
// change of the whole tile draws both. Either way only the widget's own tiles are repainted.
TEST_F(DockEntryViewTest, AWidgetsLiveLayerIsDrawnAgainOverItsKeptStillPart)
{
    std::map<WidgetKind, LayeredWidget*> widgets;
    drawWidgetsWith(widgets);
    const DockEntry entry = entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("w"));
    const DockSettings settings = store().settings();
    // Pictures that icons drawn before still wait for repaint the whole dock when they come.
    ASSERT_TRUE(test::waitForPictures([this] { return icons->isLoading(); }));
    QSignalSpy everything(tiles.get(), &TilePainter::repaintNeeded);
    QSignalSpy kinds(tiles.get(), &TilePainter::widgetRepaintNeeded);
    // The middle of the tile as `render` places it, in device pixels.
    const auto middle = [&](const QImage& image) {
        const QSizeF tile = DockGeometry::entrySize(entry, settings, false);
        const double width = std::max(tile.width() + 80, 200.0);
        const double height = tile.height() + 90;
        return image.pixelColor(QPointF(width / 2, height - 16 - tile.height() / 2).toPoint() * 2);
    };

    EXPECT_EQ(middle(render(entry, TileState(), settings)), QColor(Qt::red));
    LayeredWidget* widget = widgets[WidgetKind::clock];
    ASSERT_TRUE(widget);
    render(entry, TileState(), settings);
    EXPECT_EQ(widget->stills, 1);
    EXPECT_EQ(widget->lives, 1) << "nothing changed: the kept pixels are drawn";

    widget->color = Qt::blue;
    emit widget->liveRepaintNeeded();
    EXPECT_EQ(middle(render(entry, TileState(), settings)), QColor(Qt::blue));
    EXPECT_EQ(widget->stills, 1);
    EXPECT_EQ(widget->lives, 2);

    emit widget->repaintNeeded();
    render(entry, TileState(), settings);
    EXPECT_EQ(widget->stills, 2);
    EXPECT_EQ(widget->lives, 3);
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_EQ(everything.size(), 0);
}

// What a tile may draw into, which bounds what a repaint of it damages: a widget, separator,
// spacer or the Trash its frame and a pixel around it, unless it glows as a drop target and
// grows; an app its icon with its running mark and badge; a folder its fan.
TEST_F(DockEntryViewTest, WidgetsAndSeparatorsReachTheirFrameAloneUnlessTheyGlowAsDropTargets)
{
    const DockSettings settings = store().settings();
    const QRectF frame(100, 100, 96, 48);
    const QRectF edge = frame.adjusted(-1, -1, 1, 1);
    const struct {
        DockEntry entry;
        QRectF reach;
    } cases[] = {
        {entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("w")), edge},
        {entryOf(DockEntry::Content::separator(), QStringLiteral("s")), edge},
        {entryOf(DockEntry::Content::spacer(30), QStringLiteral("p")), edge},
        {entryOf(DockEntry::Content::trash(), QStringLiteral("t")), edge},
        {entryOf(DockEntry::Content::app(catalog.pathOf(QStringLiteral("terminal.desktop")), true),
                 QStringLiteral("a")),
         edge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tiles->reach(c.entry, frame, TileState(), settings), c.reach) << c.entry.id.toStdString();

    for (const DockEntry& grows : {cases[0].entry, cases[4].entry}) {
        tiles->setDropTarget(grows.id);
        clock.advance(50);
        ASSERT_GT(tiles->dropProgress(grows.id), 0);
        const double grown = (DockEntryView::dropTargetScale - 1) / 2 * frame.width();
        EXPECT_TRUE(tiles->reach(grows, frame, TileState(), settings)
                        .contains(frame.adjusted(-grown, -grown, grown, grown)))
            << grows.id.toStdString();
        tiles->setDropTarget(QString());
        clock.advance(2000);
        EXPECT_EQ(tiles->reach(grows, frame, TileState(), settings), edge) << grows.id.toStdString();
    }
}

// Every pixel a tile draws lies within its reach, at rest and magnified, on each edge, with
// every running mark and a badge: a pixel outside would stay behind when the tile moves on.
TEST_F(DockEntryViewTest, ATileDrawsNothingOutsideItsReach)
{
    const QString terminal = catalog.pathOf(QStringLiteral("terminal.desktop"));
    badges.insert(terminal, QStringLiteral("128"));
    const DockEntry app = entryOf(DockEntry::Content::app(terminal, true), QStringLiteral("a"));
    const DockEntry plainApp =
        entryOf(DockEntry::Content::app(catalog.pathOf(QStringLiteral("browser.desktop")), true),
                QStringLiteral("b"));
    const DockEntry fan = entryOf(DockEntry::Content::folder(stack, StackSort::name), QStringLiteral("f"));
    const DockEntry trash = entryOf(DockEntry::Content::trash(), QStringLiteral("t"));
    trashFull = true;

    for (const DockPosition position : {DockPosition::bottom, DockPosition::left, DockPosition::right}) {
        for (const IndicatorStyle style :
             {IndicatorStyle::dot, IndicatorStyle::line, IndicatorStyle::glow, IndicatorStyle::none}) {
            for (const double scale : {1.0, 1.7}) {
                DockSettings settings = store().settings();
                settings.indicatorStyle = style;
                settings.showBadges = true;
                settings.folderStackPreview = true;
                TileState state;
                state.position = position;
                state.scale = scale;
                state.isRunning = true;
                const double side = settings.iconSize * scale;
                // Far from the image's edges, so a stray pixel has room to show.
                const QRectF frame(150, 150, side, side);
                for (const DockEntry& entry : {app, plainApp, fan, trash}) {
                    QImage image(QSize(400, 400) * 2, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(2);
                    settled([&] {
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        painter.setRenderHint(QPainter::Antialiasing);
                        tiles->paint(painter, entry, frame, state, settings);
                    });
                    const QRect reach = (tiles->reach(entry, frame, state, settings).toAlignedRect());
                    const QRect allowed(reach.topLeft() * 2, reach.size() * 2);
                    QRect drawn;
                    for (int y = 0; y < image.height(); ++y) {
                        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                        for (int x = 0; x < image.width(); ++x) {
                            if (qAlpha(line[x]) != 0)
                                drawn |= QRect(x, y, 1, 1);
                        }
                    }
                    ASSERT_FALSE(drawn.isEmpty()) << entry.id.toStdString();
                    const auto text = [](const QRect& r) {
                        return QStringLiteral("%1,%2 %3x%4")
                            .arg(r.x())
                            .arg(r.y())
                            .arg(r.width())
                            .arg(r.height());
                    };
                    EXPECT_TRUE(allowed.contains(drawn))
                        << entry.id.toStdString() << " position " << int(position) << " style " << int(style)
                        << " scale " << scale << ": drawn " << text(drawn).toStdString() << " reach "
                        << text(allowed).toStdString();
                }
            }
        }
    }
}

// A widget that fills its tile with one colour and counts its drawings.
class FlatWidget : public WidgetTilePainter {
public:
    void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams&, const DockSettings&) override
    {
        ++paints;
        painter.fillRect(frame, colour);
    }
    void change(const QColor& now)
    {
        colour = now;
        emit repaintNeeded();
    }
    QColor colour = Qt::red;
    int paints = 0;
};

// A widget that changed shows its new content at every size it had been drawn at, each drawn
// once more on its next use and kept again.
TEST_F(DockEntryViewTest, WidgetThatChangedIsDrawnAnewOnceAtEachSize)
{
    std::map<WidgetKind, FlatWidget*> widgets;
    drawWidgetsWith(widgets);
    const DockSettings settings = store().settings();
    const DockEntry entry = entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("w"));
    TileState magnified;
    magnified.scale = 1.5;
    const auto drawBoth = [&] {
        return std::pair{middleColour(entry, TileState(), settings),
                         middleColour(entry, magnified, settings)};
    };

    EXPECT_EQ(drawBoth(), std::pair(QColor(Qt::red), QColor(Qt::red)));
    FlatWidget* widget = widgets[WidgetKind::clock];
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->paints, 2);
    drawBoth();
    EXPECT_EQ(widget->paints, 2) << "both sizes are kept";

    widget->change(Qt::blue);
    EXPECT_EQ(widget->paints, 2) << "drawn when it is next shown, not before";
    EXPECT_EQ(drawBoth(), std::pair(QColor(Qt::blue), QColor(Qt::blue)));
    EXPECT_EQ(widget->paints, 4);
    drawBoth();
    EXPECT_EQ(widget->paints, 4) << "the new drawings are kept in turn";
}

// A change of one kind draws that kind's renderings again and leaves another kind's as kept.
TEST_F(DockEntryViewTest, AChangeDrawsAnewOnlyTheTilesOfItsOwnKind)
{
    std::map<WidgetKind, FlatWidget*> widgets;
    drawWidgetsWith(widgets);
    const DockSettings settings = store().settings();
    const DockEntry clockTile = entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("c"));
    const DockEntry dateTile = entryOf(DockEntry::Content::widget(WidgetKind::date), QStringLiteral("d"));
    const auto drawn = [&](const DockEntry& entry) { return middleColour(entry, TileState(), settings); };

    drawn(clockTile);
    drawn(dateTile);
    ASSERT_TRUE(widgets[WidgetKind::clock] && widgets[WidgetKind::date]);
    FlatWidget& clockWidget = *widgets[WidgetKind::clock];
    FlatWidget& dateWidget = *widgets[WidgetKind::date];
    dateWidget.colour = Qt::green; // unannounced: only a redrawing would show it

    clockWidget.change(Qt::blue);
    EXPECT_EQ(drawn(clockTile), QColor(Qt::blue));
    EXPECT_EQ(drawn(dateTile), QColor(Qt::red));
    EXPECT_EQ(clockWidget.paints, 2);
    EXPECT_EQ(dateWidget.paints, 1);
}

// Magnified frames that round up to one size step share one rendering, however closely their
// pixel size lands under the step.
TEST_F(DockEntryViewTest, OneSizeStepIsOneRenderingWhateverTheFrame)
{
    std::map<WidgetKind, FlatWidget*> widgets;
    drawWidgetsWith(widgets);
    const DockSettings settings = store().settings();
    const DockEntry entry = entryOf(DockEntry::Content::widget(WidgetKind::clock), QStringLiteral("w"));
    // At twice the density these all come to between 104 and 112 pixels: the step of 112.
    for (const double scale : {1.003, 1.013, 1.05, 1.07}) {
        TileState state;
        state.scale = scale;
        render(entry, state, settings);
    }
    const FlatWidget* widget = widgets[WidgetKind::clock];
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->paints, 1);
}

// Warming a tile's label draws it once; its first hover then finds it drawn. Tiles without a
// label, or whose stack is open, warm nothing.
TEST_F(DockEntryViewTest, WarmedLabelIsDrawnOnceBeforeTheFirstHover)
{
    const DockSettings settings = store().settings();
    const DockEntry app =
        entryOf(DockEntry::Content::app(catalog.pathOf(QStringLiteral("terminal.desktop")), true),
                QStringLiteral("a"));
    const DockEntry stacked =
        entryOf(DockEntry::Content::folder(stack, StackSort::name), QStringLiteral("f"));
    const DockEntry spacer = entryOf(DockEntry::Content::spacer(10), QStringLiteral("s"));
    tiles->setShowsStack(stacked.id, true);
    TileState hovered;
    hovered.showsLabel = true;
    const QSizeF tileSize = DockGeometry::entrySize(app, settings, false);
    // As render() places the tile; the label's pixels depend on its size and density only.
    const QRectF frame(QPointF(0, 0), tileSize);
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(2);

    DecorationCache::clear();
    for (const DockEntry& none : {stacked, spacer}) {
        QPainter painter(&scratch);
        tiles->warmOverlay(painter, none, frame, hovered, settings);
    }
    EXPECT_EQ(DecorationCache::count(), 0);
    {
        QPainter painter(&scratch);
        tiles->warmOverlay(painter, app, frame, hovered, settings);
    }
    EXPECT_EQ(DecorationCache::count(), 1);
    QSignalSpy frames(tiles.get(), &TilePainter::overlayRepaintNeeded);
    clock.advance(500);
    EXPECT_EQ(frames.size(), 0) << "warming starts no fade";

    render(app, hovered, settings);
    clock.advance(500);
    render(app, hovered, settings);
    EXPECT_EQ(DecorationCache::count(), 1);
}

TEST_F(DockEntryViewTest, BrightenLiftsColoursAndKeepsTransparency)
{
    QImage image(3, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(100, 50, 0, 255));
    image.setPixel(2, 0, qRgba(50, 0, 120, 128)); // premultiplied half-transparent
    DockEntryView::brighten(image, 0.08);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgba(120, 70, 20, 255));
    const QRgb half = image.pixel(2, 0);
    EXPECT_EQ(qAlpha(half), 128);
    EXPECT_EQ(qRed(half), 60);
    EXPECT_EQ(qBlue(half), 128); // held at the alpha
}

TEST_F(DockEntryViewTest, FolderFanShowsTheFirstThreeEntries)
{
    DockSettings settings;
    const QList<QUrl> listing = FolderCache::listFolder(stack, StackSort::name, FolderCache::listingLimit);
    ASSERT_EQ(listing.size(), 4);
    EXPECT_EQ(FolderIcon::fanEntries(listing, settings), listing.mid(0, 3));
    settings.folderStackPreview = false;
    EXPECT_TRUE(FolderIcon::fanEntries(listing, settings).isEmpty());
    // Entry 2 lies 0.08 size right and 0.10 size up of entry 0, turned 14° counter-clockwise.
    const QRectF first = FolderIcon::fanRect(0, 100);
    const QRectF third = FolderIcon::fanRect(2, 100);
    EXPECT_DOUBLE_EQ(first.width(), 82);
    EXPECT_DOUBLE_EQ(third.left() - first.left(), 8);
    EXPECT_DOUBLE_EQ(first.top() - third.top(), 10);
    EXPECT_DOUBLE_EQ(FolderIcon::fanRotation(2), -14);
}

TEST(PopoverPlacement, StandsBesideTheDockEdgeAndStaysOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(330, 200);
    struct Row {
        const char* name;
        QRect anchor;
        DockPosition position;
        QRect expected;
        PopoverWindow::ArrowEdge edge;
    };
    const Row rows[] = {
        {"above a bottom tile", QRect(400, 700, 60, 60), DockPosition::bottom, QRect(265, 500, 330, 200),
         PopoverWindow::ArrowEdge::top},
        {"right of a left tile", QRect(0, 300, 60, 60), DockPosition::left, QRect(60, 230, 330, 200),
         PopoverWindow::ArrowEdge::trailing},
        {"left of a right tile", QRect(940, 300, 60, 60), DockPosition::right, QRect(610, 230, 330, 200),
         PopoverWindow::ArrowEdge::leading},
        {"pushed in from the left screen edge", QRect(10, 700, 60, 60), DockPosition::bottom,
         QRect(0, 500, 330, 200), PopoverWindow::ArrowEdge::top},
        {"pushed in from the right screen edge", QRect(930, 700, 60, 60), DockPosition::bottom,
         QRect(670, 500, 330, 200), PopoverWindow::ArrowEdge::top},
        {"pushed down from the top", QRect(0, 10, 60, 60), DockPosition::left, QRect(60, 0, 330, 200),
         PopoverWindow::ArrowEdge::trailing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PopoverWindow::placement(row.anchor, size, row.position, screen), row.expected);
        EXPECT_EQ(PopoverWindow::arrowEdge(row.position), row.edge);
    }
}

TEST(PopoverPlacement, HangsUnderAWindowsButtonAndStaysOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(360, 300);
    EXPECT_EQ(
        PopoverWindow::placement(QRect(400, 100, 80, 24), size, PopoverWindow::ArrowEdge::bottom, screen),
        QRect(260, 124, 360, 300));
    EXPECT_EQ(
        PopoverWindow::placement(QRect(900, 100, 80, 24), size, PopoverWindow::ArrowEdge::bottom, screen),
        QRect(640, 124, 360, 300));
}
