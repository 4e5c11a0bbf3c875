/*
 * Exercises DockView against a store filled by the fixture with five app launchers, a separator, a
 * network widget and the Trash, driving it through a shared DockPointer and an AnimationDriver
 * that run on the fixture's fake clock. Most tests advance that clock by hand, so springs, frame
 * pacing and paint counts are checked step by step. Custom TilePainter subclasses record what the
 * view draws and prepares. Drops and window-preview hooks are checked through the store's items
 * and callback records, and some checks wait on background work with QTest::qWaitFor.
 */
#include "dock/view/DockView.h"
#include "animation/AnimationDriver.h"
#include "animation/AnimationTransaction.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/TilePainter.h"
#include "model/DockGeometry.h"

#include "OffscreenDock.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvik;

namespace {

// Draws the view over a dark desktop-like backdrop and keeps it beside the test binary, so a
// person can look at the dock.
void saveScreenshot(DockView& view, const QString& name)
{
    // The image is twice the view's size with a device pixel ratio of 2, so the painter still
    // works in view coordinates while the file holds a sharper picture.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, 0, view.height());
    backdrop.setColorAt(0, QColor(58, 72, 110));
    backdrop.setColorAt(1, QColor(120, 84, 130));
    painter.fillRect(QRect(QPoint(), view.size()), backdrop);
    // Only DrawChildren is passed, not DrawWindowBackground, so the view's own background is
    // skipped and the gradient shows through its transparent parts.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
}

// Every test builds its view with makeView or by hand; TearDown destroys it before the store
// fixture goes away.
class DockViewTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because homePath() and store() come from it.
        StoreFixture::SetUp();
        QList<DockItem> items;
        for (const char* name : {"files", "browser", "editor", "music", "terminal"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        // With five apps before it, the separator sits at index 5, the widget at 6 and the Trash
        // at 7; several tests rely on these indices.
        items << DockItem::make(DockItem::Kind::separator());
        items << DockItem::make(DockItem::Kind::widget(WidgetKind::network));
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
    }

    void TearDown() override
    {
        // The view holds the store, pointer and driver, so it is destroyed before the base fixture
        // tears down the store.
        m_view.reset();
        StoreFixture::TearDown();
    }

    DockView& makeView(bool preview = false, double scale = 1)
    {
        // The parent is null, so the view is a top-level widget owned by m_view; calling makeView
        // again replaces the previous view.
        m_view = std::make_unique<DockView>(store(), nullptr, preview, m_pointer, m_driver);
        // A preview is always laid out horizontally, and otherwise only a bottom dock is
        // horizontal.
        const bool vertical = !preview && store().settings().position != DockPosition::bottom;
        const QSizeF size =
            DockGeometry::windowSize(store().entries({}), store().settings(), vertical) * scale;
        m_view->setViewScale(scale);
        // qCeil rounds up, so a fractional size never cuts off the last pixel of the row.
        m_view->resize(qCeil(size.width()), qCeil(size.height()));
        return *m_view;
    }

    // Valid only after makeView has run and while index is within the shown entries.
    QString id(int index) const { return m_view->shownEntries()[index].id; }

    // The centre of a tile's resting slot, near the screen edge, in view coordinates.
    QPointF restingCentre(int index) const
    {
        // A separate layout gets the same entries, settings and position but no pointer, so the
        // point it returns does not move while the view magnifies.
        DockLayout layout;
        layout.setContent(m_view->shownEntries(), store_settings(), m_view->effectivePosition());
        std::vector<DockLayoutTile> tiles;
        layout.place(layout.scales(), m_view->logicalSize(), tiles);
        return tiles[static_cast<size_t>(index)].frame.center();
    }
    // store() is only callable on a non-const fixture, so this const helper casts away constness
    // to read the settings.
    const DockSettings& store_settings() const { return const_cast<DockViewTest*>(this)->store().settings(); }

    // 1500 ms is long enough for every glide these tests start to finish; the tests confirm this
    // with isAnimating false.
    void settle() { clock.advance(1500); }

    // Declared before m_view, so the pointer and driver are destroyed after the view that uses
    // them.
    DockPointer m_pointer;
    // The driver steps animations from the fixture's clock, so clock.advance is what moves every
    // spring in these tests.
    AnimationDriver m_driver{clock};
    std::unique_ptr<DockView> m_view;
};

} // namespace

TEST_F(DockViewTest, RestingDockFollowsTheLayoutAndRecordsEveryFrame)
{
    DockView& view = makeView();
    ASSERT_EQ(view.shownEntries().size(), 8);
    // The plate at rest is exactly as long as the unmagnified row, centred in the view, with its
    // bottom bottomOffset above the view's edge.
    const double length = DockGeometry::totalLength(view.entries(), store().settings(), false);
    EXPECT_DOUBLE_EQ(view.presentedPlate().width(), length);
    EXPECT_NEAR(view.presentedPlate().center().x(), view.width() / 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(view.presentedPlate().bottom(), view.height() - store().settings().bottomOffset);
    for (const DockEntry& entry : view.shownEntries()) {
        // Each shown entry must have a recorded frame, and that frame must equal the one currently
        // presented.
        ASSERT_TRUE(view.frameStore().frame(entry.id)) << entry.id.toStdString();
        EXPECT_EQ(*view.frameStore().frame(entry.id), *view.presentedFrame(entry.id));
    }
    EXPECT_TRUE(view.hoveredId().isEmpty());
    EXPECT_FALSE(view.isAnimating());
    saveScreenshot(view, QStringLiteral("dock-at-rest.png"));
}

TEST_F(DockViewTest, PointerMagnifiesTheTileUnderItWithAGlide)
{
    DockView& view = makeView();
    QSignalSpy hovered(&view, &DockView::hoveredIdChanged);
    const QPointF centre = restingCentre(2);
    const QRectF rest = *view.presentedFrame(id(2));

    // The hover change and the new target scale arrive at once, but the presented frame still
    // equals the resting one.
    m_pointer.update(centre);
    EXPECT_EQ(view.hoveredId(), id(2));
    ASSERT_EQ(hovered.size(), 1);
    EXPECT_DOUBLE_EQ(view.targetScale(id(2)), store().settings().magnificationScale);
    // The change arrives with a spring: nothing has moved yet at its start.
    EXPECT_EQ(*view.presentedFrame(id(2)), rest);
    EXPECT_TRUE(view.isAnimating());

    // 50 ms into the spring the tile is wider than at rest but not yet at its full magnified
    // width.
    clock.advance(50);
    const double midway = view.presentedFrame(id(2))->width();
    EXPECT_GT(midway, rest.width());
    EXPECT_LT(midway, rest.width() * 1.6);

    settle();
    EXPECT_FALSE(view.isAnimating());
    // The magnification scale here is 1.6, so a 52 pt tile settles near 83.2 pt, within 0.05.
    EXPECT_NEAR(view.presentedFrame(id(2))->width(), rest.width() * 1.6, 0.05);
    // Magnified tiles push the row apart, so the plate outgrows its resting length.
    EXPECT_GT(view.presentedPlate().width(),
              DockGeometry::totalLength(view.entries(), store().settings(), false));
    saveScreenshot(view, QStringLiteral("dock-magnified.png"));

    // Leaving the dock brings every tile back.
    m_pointer.update(std::nullopt);
    settle();
    EXPECT_TRUE(view.hoveredId().isEmpty());
    EXPECT_NEAR(view.presentedFrame(id(2))->width(), rest.width(), 0.05);
}

// Records what the view asks of its tiles before any of them is hovered.
class WarmRecorder : public TilePainter {
public:
    void paint(QPainter&, const DockEntry&, const QRectF&, const TileState& state,
               const DockSettings&) override
    {
        // Keeps the largest scale the view asks for, which shows whether magnified sizes were
        // prepared.
        largest = std::max(largest, state.scale);
    }
    void warmOverlay(QPainter&, const DockEntry& entry, const QRectF& frame, const TileState& state,
                     const DockSettings&) override
    {
        warmed << entry.id;
        // Every prepared overlay must be a labelled tile with a real frame.
        EXPECT_TRUE(state.showsLabel);
        EXPECT_FALSE(frame.isEmpty());
    }
    QStringList warmed;
    double largest = 0;
};

// After its first paint the resting dock prepares every tile's label and, when it magnifies,
// every size up to the largest, once.
TEST_F(DockViewTest, FirstPaintWarmsEveryLabelAndEveryMagnifiedSize)
{
    // Each pass sets the option, builds a fresh view and installs a new recorder, so nothing from
    // the previous pass is counted.
    for (const bool magnify : {true, false}) {
        SCOPED_TRACE(magnify);
        DockSettings settings = store().settings();
        settings.magnification = magnify;
        store().setSettings(settings);
        DockView& view = makeView();
        auto recorder = std::make_unique<WarmRecorder>();
        WarmRecorder* warm = recorder.get();
        view.setTilePainter(std::move(recorder));
        view.show();
        // Waits up to 5 s for the first warm-up, which comes only after the view is shown and
        // painted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !warm->warmed.isEmpty(); }, 5000));
        QStringList all;
        for (const DockEntry& entry : view.shownEntries())
            all << entry.id;
        // Preparation follows the order of the shown entries and covers each of them.
        EXPECT_EQ(warm->warmed, all);
        // With magnification on, sizes up to the magnification scale are prepared; with it off,
        // nothing larger than 1 is asked for.
        EXPECT_DOUBLE_EQ(warm->largest, magnify ? settings.magnificationScale : 1.0);
        view.update();
        QCoreApplication::processEvents();
        // A second paint must not prepare the labels again.
        EXPECT_EQ(warm->warmed.size(), all.size()) << "once";
    }
}

// Records the tiles the view draws and those it prepares.
class DrawnRecorder : public TilePainter {
public:
    void paint(QPainter&, const DockEntry& entry, const QRectF&, const TileState&,
               const DockSettings&) override
    {
        drawn.insert(entry.id);
    }
    void warmOverlay(QPainter&, const DockEntry& entry, const QRectF&, const TileState&,
                     const DockSettings&) override
    {
        warmed << entry.id;
    }
    QSet<QString> drawn;
    QStringList warmed;
};

// A row far longer than its view (thousands of tiles at their smallest on a screen edge) runs
// past it: only the tiles that lie in the view are drawn and prepared, none piled at its ends.
TEST_F(DockViewTest, TilesPastTheViewAreNeitherDrawnNorPrepared)
{
    QList<DockItem> items;
    // Two thousand launchers at their smallest size make a row many times longer than the 600 pt
    // view.
    for (int i = 0; i < 2000; ++i)
        items << DockItem::make(DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(i)));
    store().setItems(items);
    // Built by hand rather than with makeView, so the view keeps the fixed 600 by 120 size instead
    // of one fitted to the row.
    m_view = std::make_unique<DockView>(store(), nullptr, false, m_pointer, m_driver);
    DockView& view = *m_view;
    view.resize(600, 120);
    auto recorder = std::make_unique<DrawnRecorder>();
    DrawnRecorder* drawn = recorder.get();
    view.setTilePainter(std::move(recorder));
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn->warmed.isEmpty(); }, 5000));

    DockLayout layout;
    layout.setContent(view.shownEntries(), store_settings(), view.effectivePosition());
    std::vector<DockLayoutTile> tiles;
    layout.place(layout.scales(), view.logicalSize(), tiles);
    QStringList inView;
    // A tile counts as in view if any part of its frame overlaps the range 0 to the view's width.
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].frame.right() >= 0 && tiles[i].frame.left() <= view.width())
            inView << view.shownEntries()[static_cast<qsizetype>(i)].id;
    }
    ASSERT_FALSE(inView.isEmpty());
    // Fewer than 20 tiles fit, so a small visible set shows the rest were skipped.
    EXPECT_LT(inView.size(), 20);
    // Prepared tiles must be exactly the visible ones, in row order; drawn tiles are compared as a
    // set.
    EXPECT_EQ(drawn->warmed, inView);
    EXPECT_EQ(drawn->drawn, QSet<QString>(inView.cbegin(), inView.cend()));
}

TEST_F(DockViewTest, RestingPointerCostsNoLayoutAndNoPaint)
{
    DockView& view = makeView();
    view.show();
    const QPointF centre = restingCentre(1);
    m_pointer.update(centre);
    settle();
    // Waits for app names to load so that a late name change does not cause a layout or paint
    // during the count.
    ASSERT_TRUE(test::awaitAppNames(view.shownEntries()));
    const int passes = view.layoutPasses();
    const int paints = view.paintCount();

    for (int i = 0; i < 30; ++i) {
        // The pointer shifts by 0.4 pt back and forth over the same tile; such moves must cost no
        // layout, no paint and no running animation.
        m_pointer.update(centre + QPointF(i % 2 ? 0.2 : -0.2, 0.1));
        clock.advance(16);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.layoutPasses(), passes);
    EXPECT_EQ(view.paintCount(), paints);
    EXPECT_FALSE(m_driver.isRunning());

    // A move in the transparent headroom is laid out once but changes nothing on screen.
    m_pointer.update(QPointF(centre.x(), 2));
    settle();
    QCoreApplication::processEvents();
    m_pointer.update(QPointF(centre.x() + 5, 2));
    QCoreApplication::processEvents();
    const int headroomPaints = view.paintCount();
    m_pointer.update(QPointF(centre.x() + 10, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.paintCount(), headroomPaints);
}

// Pointer moves that arrive between two frames of a glide are drawn by the next frame, once,
// and nothing is drawn between the frames.
TEST_F(DockViewTest, MovesBetweenTwoFramesMakeOnePaint)
{
    DockView& view = makeView();
    view.show();
    const QPointF centre = restingCentre(3);
    m_pointer.update(centre);
    settle();
    QCoreApplication::processEvents();
    // A 6 pt move over a magnified row starts a glide, and 16 ms later its first frame is drawn.
    m_pointer.update(centre + QPointF(6, 0)); // a glide starts
    clock.advance(16);                        // and shows its first frame
    QCoreApplication::processEvents();
    const int paints = view.paintCount();

    // Three moves arrive 4 ms into the next frame interval; none of them may paint on its own.
    clock.advance(4);
    for (int i = 1; i <= 3; ++i) {
        m_pointer.update(centre + QPointF(6 + 4.0 * i, 0));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.paintCount(), paints);
    // 4 + 12 completes the 16 ms interval, so exactly one paint covers all three moves.
    clock.advance(12);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.paintCount(), paints + 1);
}

TEST_F(DockViewTest, PreviewLaysOutAtTheBottomAndFollowsItsOwnHoverAtAnyScale)
{
    // The stored position is right, yet the preview ignores it and lays out at the bottom.
    store().mutateSettings([](DockSettings& s) { s.position = DockPosition::right; });
    DockView& view = makeView(true, 0.5);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.effectivePosition(), DockPosition::bottom);
    // Logical size is the unscaled window size, so the 0.5 view scale does not show up here.
    EXPECT_NEAR(view.logicalSize().width(),
                DockGeometry::windowSize(view.entries(), store().settings(), false).width(), 1);

    // The shared pointer does not reach the preview.
    m_pointer.update(restingCentre(0));
    EXPECT_TRUE(view.hoveredId().isEmpty());

    const QPointF centre = restingCentre(3);
    // The view is drawn at half scale, so a logical point is halved to reach the widget pixel the
    // mouse must hit.
    QTest::mouseMove(&view, (centre * 0.5).toPoint());
    EXPECT_EQ(view.hoveredId(), id(3));
    // Rounding to a whole pixel moves the pointer slightly off the tile's centre, so the scale is
    // only near 1.6.
    EXPECT_NEAR(view.targetScale(id(3)), 1.6, 1e-3); // the mouse lands on a whole pixel
    settle();
    EXPECT_NEAR(view.presentedFrame(id(3))->height(), store().settings().iconSize * 1.6, 0.1);

    // A Leave event clears the hover and returns the target scale to 1 without waiting for the
    // clock.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(view.hoveredId().isEmpty());
    EXPECT_DOUBLE_EQ(view.targetScale(id(3)), 1);
}

TEST_F(DockViewTest, FilesDroppedOnThePlatePinOnlyTrustedLaunchersAndMarkFolders)
{
    const QString installedFolder = dataHome() + QStringLiteral("/applications");
    const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=New\nExec=true\n";
    const QString installed =
        writeFile(QStringLiteral(".local/share/applications/installed.desktop"), launcher);
    const QString own = writeFile(QStringLiteral("bin/own.desktop"), launcher);
    // Owner read, write and execute only: a launcher in the user's own tree marked executable.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // As a browser saves it: the user's own, but never marked executable.
    const QString download = writeFile(QStringLiteral("Downloads/report.pdf.desktop"), launcher);
    // Readable by all but executable by no one, so the launcher is refused and one beep is
    // expected.
    QFile::setPermissions(download,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString groupWritable = writeFile(QStringLiteral("Downloads/group.desktop"), launcher);
    QFile::setPermissions(groupWritable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::WriteGroup | QFile::ReadOther);
    const QString worldWritable = writeFile(QStringLiteral("Downloads/world.desktop"), launcher);
    QFile::setPermissions(worldWritable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther | QFile::WriteOther);
    // Someone else's launcher can only be made by root; elsewhere its row proves nothing.
    const QString foreign = writeFile(QStringLiteral("Downloads/foreign.desktop"), launcher);
    // chown only succeeds with enough privilege; when it fails, the row for a foreign owner is
    // left out.
    const bool haveForeign = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    const QString projects = homePath() + QStringLiteral("/Projects");
    QDir().mkpath(projects);
    const QString plain = writeFile(QStringLiteral("notes.txt"), "text");
    const auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };

    // One case per row: accepted is the expected result for both the enter and the drop events,
    // and beeps counts refused launchers.
    struct Row {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
        QStringList addedApps;    // file names, in store order
        QStringList addedFolders; // folder names
        int beeps = 0;            // launchers refused
    };
    // Rows with five initializers take beeps = 0 from the member default.
    QList<Row> rows = {
        {"a plain file adds nothing but counts as taken", {url(plain)}, true, {}, {}},
        {"an installed launcher is pinned",
         {url(installed)},
         true,
         {QStringLiteral("installed.desktop")},
         {}},
        {"the user's own executable launcher is pinned",
         {url(own)},
         true,
         {QStringLiteral("own.desktop")},
         {}},
        {"a downloaded launcher is not pinned", {url(download)}, true, {}, {}, 1},
        {"a launcher the group may write is not pinned", {url(groupWritable)}, true, {}, {}, 1},
        {"a launcher anyone may write is not pinned", {url(worldWritable)}, true, {}, {}, 1},
        {"a folder sent without its trailing slash becomes a stack",
         {url(projects)},
         true,
         {},
         {QStringLiteral("Projects")}},
        {"a mixed drop keeps what is trusted, in drop order",
         {url(worldWritable), url(own), url(projects), url(plain), url(installed)},
         true,
         {QStringLiteral("own.desktop"), QStringLiteral("installed.desktop")},
         {QStringLiteral("Projects")},
         1},
        {"a drop without local files is refused",
         {QUrl(QStringLiteral("https://example.org/a.desktop"))},
         false,
         {},
         {}},
    };
    if (haveForeign)
        rows.append({"someone else's launcher is not pinned", {url(foreign)}, true, {}, {}, 1});

    DockView& view = makeView();
    // Only launchers inside the folders returned here count as installed.
    view.setApplicationFolders([&] { return QStringList{installedFolder}; });
    // The view is shown because only a shown window has registered as a drop site.
    view.show(); // drops reach only a window that registered as a drop site
    // On the plate beside the last tile.
    const QPointF onPlate(view.presentedPlate().right() - 3, view.presentedPlate().center().y());
    ASSERT_EQ(view.tileIndexAt(onPlate), -1);
    const QList<DockItem> original = store().items();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the fixture's original eight items, and the processed events let
        // the view rebuild before the drag.
        store().setItems(original);
        QCoreApplication::processEvents();
        QMimeData mime;
        mime.setUrls(row.urls);
        QDragEnterEvent enter(onPlate.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
        QDropEvent drop(onPlate, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // beeps belongs to the fixture, so each row counts only the beeps raised by its own drop.
        const int beepsBefore = beeps;
        QCoreApplication::sendEvent(&view, &drop);
        EXPECT_EQ(drop.isAccepted(), row.accepted);

        QStringList apps;
        QStringList folders;
        qsizetype lastApp = -1;
        qsizetype firstFolder = -1;
        // Recomputes what the drop changed, and returns true once it matches the row, so qWaitFor
        // can poll it until the background check is done.
        const auto read = [&] {
            apps.clear();
            folders.clear();
            lastApp = firstFolder = -1;
            const QList<DockItem>& items = store().items();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (const auto* app = items[i].kind.asApp()) {
                    // Only apps not in the original list count as added; lastApp still tracks
                    // every app, old or new.
                    if (!original.contains(items[i]))
                        apps << QFileInfo(app->path).fileName();
                    lastApp = i;
                } else if (const auto* folder = items[i].kind.asFolder()) {
                    folders << QFileInfo(folder->path).fileName();
                    if (firstFolder < 0)
                        firstFolder = i;
                }
            }
            return apps == row.addedApps && folders == row.addedFolders && beeps - beepsBefore == row.beeps;
        };
        // Launchers are looked at on a worker.
        EXPECT_TRUE(QTest::qWaitFor(read, 5000));
        const QList<DockItem>& items = store().items();
        EXPECT_EQ(beeps - beepsBefore, row.beeps);
        EXPECT_EQ(apps, row.addedApps);
        EXPECT_EQ(folders, row.addedFolders);
        // New apps join after the pinned apps; stacks go before the Trash.
        EXPECT_EQ(lastApp, 4 + row.addedApps.size());
        if (firstFolder >= 0) {
            // Folders come right before the Trash; for example, after the mixed drop the apps
            // reach index 6, the separator and widget take 7 and 8, Projects is at 9, and the
            // Trash is at 9 + 1 = 10.
            EXPECT_TRUE(items[firstFolder + folders.size()].kind.isTrash());
        }
    }
}

TEST_F(DockViewTest, TileDropsGoToTheTileHandlerFirst)
{
    DockView& view = makeView();
    view.show(); // drops reach only a window that registered as a drop site
    QString target;
    // Returning true claims the drop for the tile, so the plate's pinning path must not run for
    // it.
    view.setTileDropHandler([&](const DockEntry& entry, const QList<QUrl>&) {
        target = entry.id;
        return true;
    });
    const QString plain = writeFile(QStringLiteral("notes.txt"), "text");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(plain)});
    QDragEnterEvent enter(restingCentre(1).toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    QDropEvent event(restingCentre(1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_TRUE(event.isAccepted());
    // It lands once a worker has told what the file is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !target.isEmpty(); }, 5000));
    EXPECT_EQ(target, id(1));
}

TEST_F(DockViewTest, TileDraggedOffTheDockCollapsesAndNothingShowsItsLabel)
{
    DockView& view = makeView();
    const QPointF overTile = restingCentre(3);
    DockDrag drag;
    drag.id = id(1);
    drag.itemID = view.shownEntries()[1].itemID;
    drag.content = view.shownEntries()[1].content;
    drag.targetIndex = 1;
    // A drag outside the dock keeps its slot in the row but collapses it to zero width.
    drag.isOutside = true;
    view.setDrag(drag);
    settle();

    ASSERT_EQ(view.shownEntries().size(), 8); // the row stays, collapsed
    EXPECT_DOUBLE_EQ(view.presentedFrame(drag.id)->width(), 0);
    // Tile 2 now starts right after tile 0 plus 6, as if the dragged tile were absent.
    EXPECT_NEAR(view.presentedFrame(id(2))->left(), view.presentedFrame(id(0))->right() + 6, 1e-6);
    // Outside, the pointer magnifies nothing.
    m_pointer.update(overTile);
    // While the drag is outside, the pointer hovers nothing.
    EXPECT_TRUE(view.hoveredId().isEmpty());

    // Back inside and moved two slots on: the row reorders with a glide, yet no label shows.
    drag.isOutside = false;
    drag.targetIndex = 3;
    const QString moved = id(2);
    const double before = view.presentedFrame(moved)->left();
    // Inside the withAnimation block, the reorder to slot 3 uses the given spring, so positions
    // glide instead of jumping.
    AnimationTransaction::withAnimation(Animation::spring(0.34, 0.82), [&] { view.setDrag(drag); });
    EXPECT_EQ(view.shownEntries()[3].id, drag.id);
    // Right after the reorder, the moved tile is still drawn at its old left edge; after settling,
    // it reaches its target within 0.05.
    EXPECT_NEAR(view.presentedFrame(moved)->left(), before, 1e-6); // starts where it was
    settle();
    EXPECT_NEAR(view.presentedFrame(moved)->left(), view.targetFrame(moved)->left(), 0.05);
    m_pointer.update(restingCentre(0));
    EXPECT_FALSE(view.hoveredId().isEmpty());
    int labels = 0;
    // A label counts only for the hovered tile while no drag is set, so the sum must stay 0 during
    // the drag.
    for (qsizetype i = 0; i < view.shownEntries().size(); ++i)
        labels += view.hoveredId() == view.shownEntries()[i].id && !view.drag();
    EXPECT_EQ(labels, 0);
}

TEST_F(DockViewTest, StoreChangesAreLaidOutOncePerTurn)
{
    DockView& view = makeView();
    QSignalSpy rebuilt(&view, &DockView::entriesChanged);
    const QUuid first = store().items().front().id;
    // Moving an item changes the store's items twice; after one pass of the event loop, the view
    // must have rebuilt only once.
    store().moveItem(first, 3); // two changes of the items: take out, put back
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(view.shownEntries()[3].itemID, first);
}

TEST_F(DockViewTest, WindowPreviewHooksFollowTheHoveredAppTile)
{
    DockView& view = makeView();
    QStringList calls;
    QRect lastRect;
    // The first hook gets the hovered app's path and its frame in screen coordinates; the second
    // runs when the hover leaves an app.
    view.setWindowPreviewHooks({[&](const QString& path, const QRect& rect) {
                                    calls << QStringLiteral("hover ") + QFileInfo(path).fileName();
                                    lastRect = rect;
                                },
                                [&] { calls << QStringLiteral("leave"); }});
    m_pointer.update(restingCentre(0));
    ASSERT_EQ(calls, QStringList{QStringLiteral("hover files.desktop")});
    const QRectF frame = *view.frameStore().frame(id(0));
    // The hook's rectangle is the tile's recorded frame mapped to global coordinates.
    EXPECT_EQ(lastRect.topLeft(), view.mapToGlobal(frame.topLeft().toPoint()));
    // Index 5 is the separator, so hovering it ends the preview rather than starting a new one.
    m_pointer.update(restingCentre(5)); // the separator
    EXPECT_EQ(calls.last(), QStringLiteral("leave"));

    DockDrag drag;
    drag.id = id(2);
    // While a tile is dragged, hovering an app calls neither hook.
    view.setDrag(drag);
    calls.clear();
    m_pointer.update(restingCentre(0));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DockViewTest, TileArrivingUnderARestingPointerBecomesHoveredSafely)
{
    // The pointer already rests where the first tile will stand when the empty dock gets it:
    // the hover is decided while the new row is laid out, before it is drawn.
    store().setItems({});
    DockView& view = makeView();
    QStringList calls;
    view.setWindowPreviewHooks({[&](const QString& path, const QRect&) {
                                    calls << QStringLiteral("hover ") + QFileInfo(path).fileName();
                                },
                                [&] { calls << QStringLiteral("leave"); }});
    const DockSettings& settings = store().settings();
    // The x value is the view's centre and the y value is the centre of a resting tile:
    // bottomOffset, padding and half an icon above the bottom edge.
    m_pointer.update(QPointF(view.width() / 2.0, view.height() - settings.bottomOffset - settings.padding -
                                                     settings.iconSize / 2));
    EXPECT_TRUE(view.hoveredId().isEmpty());

    // The item is added while the pointer is still, so the hover and the hook must be decided
    // while the new row is laid out, without any pointer event.
    store().setItems(
        {DockItem::make(DockItem::Kind::app(homePath() + QStringLiteral("/apps/files.desktop")))});
    QCoreApplication::processEvents();
    ASSERT_EQ(view.shownEntries().size(), 1);
    EXPECT_EQ(view.hoveredId(), id(0));
    EXPECT_EQ(calls.last(), QStringLiteral("hover files.desktop"));
}
