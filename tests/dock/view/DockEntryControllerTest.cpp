/*
 * Drives a DockEntryController over an offscreen dock built from a fixed row of items (two apps, a
 * spacer, a separator, a folder stack, network, shelf and pomodoro widgets, and the trash),
 * sending mouse, drag-and-drop and tooltip events to the DockView and checking what follows.
 * Effects are observed through TileActions whose callbacks only append readable lines to `log` or
 * record refused launchers, through the store's items, through DockActivity's process-wide popover
 * count, and through the DockEntryView's drop, bounce and stack state. Animated values are read at
 * instants chosen by advancing the fixture's `clock`. makeDock builds the dock before the
 * controller that refers to it, and TearDown destroys them in the reverse order.
 */
#include "dock/view/DockEntryController.h"
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "painting/WidgetTilePainter.h"
#include "system/LaunchAnimator.h"
#include "system/LauncherRefusals.h"

#include "OffscreenDock.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QTest>
#include <QToolTip>

#include "XTestClient.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A widget painter with one button, the left half of the tile, and a tooltip that looks like
// markup.
class ButtonWidget : public WidgetTilePainter {
public:
    // Painting does nothing: the tests need only this painter's hit testing, clicks and tooltip.
    void paint(QPainter&, const QRectF&, const WidgetTileParams&, const DockSettings&) override {}
    QString buttonAt(const QRectF& frame, const QPointF& point, const WidgetTileParams&,
                     const DockSettings&) const override
    {
        // Points left of the frame's centre hit the "start" button, and an empty string means no
        // button, so the press falls through to the tile's own tap. Example: in a frame from x=0
        // to x=60, x=15 gives "start" and x=57 gives an empty string.
        return point.x() < frame.center().x() ? QStringLiteral("start") : QString();
    }
    void click(const QString& button, const WidgetTileParams& params) override
    {
        // Records "button:title", e.g. "start:Pomodoro", so a test can tell which button of which
        // widget kind was pressed.
        clicks << button + u':' + orvik::title(params.kind);
    }
    QString toolTip(const QRectF&, const QPointF&, const WidgetTileParams&,
                    const DockSettings&) const override
    {
        // Text that looks like markup lets WidgetTooltipIsShownAsPlainText check that the view
        // escapes it instead of rendering it bold.
        return QStringLiteral("<b>25:00</b>");
    }
    // Every button press in order; tests clear it between steps.
    QStringList clicks;
};

// Each test starts from the same nine store items and a fresh offscreen dock without preview, with
// the pomodoro painted by ButtonWidget.
class DockEntryControllerTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // DockActivity's count is shared by the whole process, so it is reset here and again in
        // TearDown to keep one test's popovers out of the next test's counts.
        DockActivity::reset();
        // This is the folder handed to the controller through applicationFolders; a test may
        // replace it later.
        m_apps = dataHome() + QStringLiteral("/applications");
        QDir().mkpath(m_apps);
        terminal =
            writeFile(QStringLiteral(".local/share/applications/terminal.desktop"), desktopFile("Terminal"));
        editor = writeFile(QStringLiteral(".local/share/applications/editor.desktop"), desktopFile("Editor"));
        viewer = writeFile(QStringLiteral(".local/share/applications/viewer.desktop"), desktopFile("Viewer"));
        folder = homePath() + QStringLiteral("/Stack");
        QDir().mkpath(folder);
        document = writeFile(QStringLiteral("Documents/report.txt"), "report");
        otherFolder = homePath() + QStringLiteral("/Projects");
        QDir().mkpath(otherFolder);

        // The order is relied on below: tile(app, 0) is the terminal, tile(app, 1) the editor, and
        // drops "at a place" insert next to these positions.
        QList<DockItem> items;
        items << DockItem::make(DockItem::Kind::app(terminal));
        items << DockItem::make(DockItem::Kind::app(editor));
        items << DockItem::make(DockItem::Kind::spacer(20));
        items << DockItem::make(DockItem::Kind::separator());
        items << DockItem::make(DockItem::Kind::folder(folder, StackSort::name));
        items << DockItem::make(DockItem::Kind::widget(WidgetKind::network));
        items << DockItem::make(DockItem::Kind::widget(WidgetKind::shelf));
        items << DockItem::make(DockItem::Kind::widget(WidgetKind::pomodoro));
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
        // false builds the dock without preview; TapInThePreviewStillLaunchesTheApp rebuilds it
        // with true.
        makeDock(false);
    }

    void TearDown() override
    {
        // The controller goes first because it holds references to the view and tiles owned by
        // m_dock.
        m_controller.reset();
        m_dock.reset();
        DockActivity::reset();
        StoreFixture::TearDown();
    }

    static QByteArray desktopFile(const char* name)
    {
        // Builds launcher text with only Type, Name and Exec; `name` is pasted in raw, so it must
        // hold no newline.
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n";
    }

    void makeDock(bool preview)
    {
        // The old controller refers to the old dock, so both are dropped before anything new is
        // built.
        m_controller.reset();
        m_dock.reset();
        m_dock = std::make_unique<test::OffscreenDock>(
            store(), clock, m_pointer, m_driver, preview,
            [this](WidgetKind kind) -> std::unique_ptr<WidgetTilePainter> {
                // Only the pomodoro gets a painter; every other widget kind gets nullptr from this
                // factory.
                if (kind != WidgetKind::pomodoro)
                    return nullptr;
                auto painter = std::make_unique<ButtonWidget>();
                // The dock owns the painter; this raw pointer is valid only while m_dock lives and
                // is set only once the dock has asked for a pomodoro painter, hence the ASSERT_NE
                // before it is used.
                m_buttonWidget = painter.get();
                return painter;
            });
        m_view = m_dock->view.get();
        m_tiles = m_dock->tiles;
        m_controller =
            std::make_unique<DockEntryController>(*m_view, *m_tiles, store(), m_dock->launching, actions());
        // Mouse events and presented frames need a visible view; hiding it later is what cuts a
        // drag short.
        m_view->show();
    }

    TileActions actions()
    {
        TileActions actions;
        // Each action only appends a line such as "launch <path>" to `log`, so a test compares the
        // whole sequence of effects as one string list.
        actions.hideWindowPreviews = [this] { log << QStringLiteral("hidePreviews"); };
        actions.launch = [this](const QString& path) { log << QStringLiteral("launch ") + path; };
        actions.openFiles = [this](const QList<QUrl>& urls, const QString& path) {
            log << QStringLiteral("open ") + paths(urls) + QStringLiteral(" with ") + path;
        };
        actions.performWidgetAction = [this](WidgetKind kind) {
            log << QStringLiteral("widget ") + title(kind);
        };
        actions.reloadFolder = [this](const QString& path, StackSort) {
            log << QStringLiteral("reload ") + path;
        };
        actions.moveFilesIntoFolder = [this](const QList<QUrl>& urls, const QString& path) {
            log << QStringLiteral("move ") + paths(urls) + QStringLiteral(" into ") + path;
        };
        actions.moveToTrash = [this](const QList<QUrl>& urls) {
            log << QStringLiteral("trash ") + paths(urls);
        };
        actions.openTrash = [this] { log << QStringLiteral("openTrash"); };
        actions.addToShelf = [this](const QList<QUrl>& urls) {
            log << QStringLiteral("shelf ") + paths(urls);
        };
        // Reads m_apps at call time, not when the actions were built, so a test that changes
        // m_apps after SetUp changes the folders the controller sees.
        actions.applicationFolders = [this] { return QStringList{m_apps}; };
        // Each refusal is kept as a pair of path and trust verdict, so a test can check both who
        // was refused and why.
        actions.refuseLaunchers = [this](const QList<RefusedLauncher>& refused) {
            for (const RefusedLauncher& launcher : refused)
                refusedLaunchers << std::make_pair(launcher.path, launcher.trust);
        };
        return actions;
    }

    static QString paths(const QList<QUrl>& urls)
    {
        QStringList list;
        for (const QUrl& url : urls)
            list << (url.toLocalFile().endsWith(u'/') ? QDir(url.toLocalFile()).dirName() + u'/'
                                                      : QFileInfo(url.toLocalFile()).fileName());
        return list.join(u',');
    }

    // The tile showing `content`'s case (the n-th of its kind).
    DockEntry tile(DockEntry::Content::Case kind, int nth = 0) const
    {
        // nth is tested before it is decremented and only on matching entries: with nth=1 the
        // first match sees 1 and is skipped, the second sees 0 and is returned.
        for (const DockEntry& entry : m_view->shownEntries()) {
            if (entry.content.is(kind) && nth-- == 0)
                return entry;
        }
        // On no match the failure is recorded but the test goes on with a default entry.
        ADD_FAILURE() << "no such tile";
        return {};
    }
    DockEntry widgetTile(WidgetKind kind) const
    {
        for (const DockEntry& entry : m_view->shownEntries()) {
            if (entry.content.asWidget() && entry.content.asWidget()->kind == kind)
                return entry;
        }
        ADD_FAILURE() << "no such widget";
        return {};
    }
    QPoint centre(const DockEntry& entry) const
    {
        // The frame is dereferenced unchecked, so `entry` must be one the view currently presents.
        return m_view->presentedFrame(entry.id)->center().toPoint();
    }

    // Sends enter and then drop with no move in between; sendEvent is synchronous, so the stack
    // QMimeData outlives both events, and `accepted` reports only the drop.
    void dropOn(const QPoint& point, const QList<QUrl>& urls, bool* accepted = nullptr)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &drop);
        if (accepted)
            *accepted = drop.isAccepted();
    }

    QStringList pinnedApps() const
    {
        QStringList list;
        // Lists the file names of app items in store order, e.g. terminal.desktop, editor.desktop
        // after SetUp; the const_cast lets this const helper call store().
        for (const DockItem& item : const_cast<DockEntryControllerTest*>(this)->store().items()) {
            if (const auto* app = item.kind.asApp())
                list << QFileInfo(app->path).fileName();
        }
        return list;
    }
    QStringList folders() const
    {
        QStringList list;
        for (const DockItem& item : const_cast<DockEntryControllerTest*>(this)->store().items()) {
            // Folder items by last path component, e.g. "Stack" after SetUp.
            if (const auto* stack = item.kind.asFolder())
                list << QFileInfo(stack->path).fileName();
        }
        return list;
    }

    QString m_apps;
    QString terminal, editor, viewer, folder, document, otherFolder;
    QStringList log;
    QList<std::pair<QString, platform::LauncherTrust>> refusedLaunchers;
    DockPointer m_pointer;
    // The driver runs on the fixture's clock, so its animations advance with clock.advance.
    AnimationDriver m_driver{clock};
    std::unique_ptr<test::OffscreenDock> m_dock;
    DockView* m_view = nullptr;
    DockEntryView* m_tiles = nullptr;
    ButtonWidget* m_buttonWidget = nullptr;
    std::unique_ptr<DockEntryController> m_controller;
};

} // namespace

// Table of one click per kind of tile: what the actions log and which popover, if any, opens.
// Spacer and separator do nothing; the folder both reloads and opens its stack; the shelf opens a
// popover with no action.
TEST_F(DockEntryControllerTest, ClickOnEachKindOfTilePerformsItsTap)
{
    using Case = DockEntry::Content::Case;
    using Kind = DockEntryController::PopoverKind;
    struct Row {
        DockEntry entry;
        QStringList expected;
        std::optional<Kind> popover;
    };
    const Row rows[] = {
        {tile(Case::app), {QStringLiteral("hidePreviews"), QStringLiteral("launch ") + terminal}, {}},
        {tile(Case::spacer), {}, {}},
        {tile(Case::separator), {}, {}},
        {tile(Case::folder), {QStringLiteral("reload ") + folder}, Kind::stack},
        {widgetTile(WidgetKind::network), {QStringLiteral("widget ") + title(WidgetKind::network)}, {}},
        {widgetTile(WidgetKind::shelf), {}, Kind::shelf},
        {tile(Case::trash), {QStringLiteral("openTrash")}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry.id.toStdString());
        log.clear();
        QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(row.entry));
        EXPECT_EQ(log, row.expected);
        EXPECT_EQ(m_controller->popoverKind(), row.popover);
        // A popover must belong to the clicked tile and be counted exactly once.
        if (row.popover) {
            EXPECT_EQ(m_controller->popoverTileId(), row.entry.id);
            EXPECT_EQ(DockActivity::openPopoverCount(), 1);
        }
        // Closing after every row, even rows that opened nothing, must leave the count at zero
        // before the next row.
        m_controller->closePopover();
        EXPECT_EQ(DockActivity::openPopoverCount(), 0);
    }
}

TEST_F(DockEntryControllerTest, TapInThePreviewStillLaunchesTheApp)
{
    // tile(app, 1) is the editor in the rebuilt preview dock.
    makeDock(true);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(tile(DockEntry::Content::Case::app, 1)));
    EXPECT_EQ(log, (QStringList{QStringLiteral("hidePreviews"), QStringLiteral("launch ") + editor}));
}

TEST_F(DockEntryControllerTest, RightClickAndControlClickOpenTheOptionsAndNothingElse)
{
    const DockEntry app = tile(DockEntry::Content::Case::app);
    // Both gestures are expected to open the options popover on the press itself, before any
    // release.
    for (const auto& [button, modifiers] :
         {std::pair{Qt::RightButton, Qt::KeyboardModifiers()},
          std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        log.clear();
        QTest::mousePress(m_view, button, modifiers, centre(app));
        EXPECT_EQ(m_controller->popoverKind(), DockEntryController::PopoverKind::options);
        EXPECT_EQ(DockActivity::openPopoverCount(), 1);
        // The rest of that press is the options' alone: no drag, no tap.
        QTest::mouseMove(m_view, centre(app) + QPoint(30, 0));
        QTest::mouseRelease(m_view, button, modifiers, centre(app));
        // Only the previews are hidden: the release launches nothing, and the 30-point move starts
        // no drag.
        EXPECT_EQ(log, QStringList{QStringLiteral("hidePreviews")});
        EXPECT_TRUE(m_controller->draggedId().isEmpty());
        m_controller->closePopover();
        EXPECT_EQ(DockActivity::openPopoverCount(), 0);
    }
}

// The extra count makes every expected value below one higher than this test's own popovers would
// give.
TEST_F(DockEntryControllerTest, PopoverOfAVanishingTileClosesAndDropsTheCountOnce)
{
    // Another popover elsewhere stays counted throughout.
    DockActivity::incrementOpenPopoverCount();
    const DockEntry editorTile = tile(DockEntry::Content::Case::app, 1);
    QTest::mouseClick(m_view, Qt::RightButton, {}, centre(editorTile));
    QPointer<PopoverWindow> popover = m_controller->popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(DockActivity::openPopoverCount(), 2);

    // Removing the store item removes the tile; the view rebuilds on the next event turn, and
    // flushing DeferredDelete lets the deleted popover clear the QPointer.
    store().removeItem(*editorTile.itemID);
    QCoreApplication::processEvents(); // the view rebuilds its tiles once per turn
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popover);
    EXPECT_EQ(m_controller->popover(), nullptr);
    // The vanished tile's popover is uncounted once, while the extra count stays.
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);

    // A popover destroyed while still on screen (its dock went away) is uncounted too.
    QTest::mouseClick(m_view, Qt::RightButton, {}, centre(tile(DockEntry::Content::Case::trash)));
    EXPECT_EQ(DockActivity::openPopoverCount(), 2);
    // The application keeps the controller as a child of its view.
    m_controller.release()->setParent(m_view);
    // Destroying the view takes its child controller and that controller's still visible popover
    // with it, which drops the count from 2 to 1.
    m_dock->view.reset();
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    // Two decrements from 1 are expected to end at 0, so the count is expected not to go below
    // zero.
    DockActivity::decrementOpenPopoverCount();
    DockActivity::decrementOpenPopoverCount();
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);
}

// While a tile's stack popover is open the tile wants no label even when hovered; closing the
// popover gives the label back.
TEST_F(DockEntryControllerTest, AStackPopoverHidesItsTilesLabel)
{
    const DockEntry stack = tile(DockEntry::Content::Case::folder);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(stack));
    TileState hovered;
    hovered.showsLabel = true;
    EXPECT_TRUE(m_tiles->showsStack(stack.id));
    EXPECT_FALSE(m_tiles->wantsLabel(stack, hovered));
    m_controller->closePopover();
    EXPECT_FALSE(m_tiles->showsStack(stack.id));
    EXPECT_TRUE(m_tiles->wantsLabel(stack, hovered));
}

TEST_F(DockEntryControllerTest, PressThatMovesFivePointsIsADragEvenOnAWidgetButton)
{
    // The hooks record each drag report with the tile id and the pointer's x, so the expected list
    // also shows where each report happened.
    QStringList drags;
    DockEntryController::DragHooks hooks;
    hooks.changed = [&](const DockEntry& entry, const QPointF& at) {
        drags << QStringLiteral("changed %1 %2").arg(entry.id).arg(at.x());
    };
    hooks.ended = [&](const DockEntry& entry, const QPointF& at) {
        drags << QStringLiteral("ended %1 %2").arg(entry.id).arg(at.x());
    };
    m_controller->setDragHooks(hooks);

    const DockEntry pomodoro = widgetTile(WidgetKind::pomodoro);
    const QRectF frame = *m_view->presentedFrame(pomodoro.id);
    // A quarter of the way across the frame is left of its centre, so the point is on
    // ButtonWidget's "start" button.
    const QPoint onButton(qRound(frame.left() + frame.width() * 0.25), qRound(frame.center().y()));

    // Within 5 pt: still a click, and it goes to the button.
    QTest::mousePress(m_view, Qt::LeftButton, {}, onButton);
    // A 3-point move stays below the drag threshold, so the release is a button press.
    QTest::mouseMove(m_view, onButton + QPoint(3, 0));
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, onButton + QPoint(3, 0));
    ASSERT_NE(m_buttonWidget, nullptr);
    EXPECT_EQ(m_buttonWidget->clicks, QStringList{QStringLiteral("start:Pomodoro")});
    EXPECT_TRUE(drags.isEmpty());
    EXPECT_TRUE(log.isEmpty());

    // Off the button, a click is the tile's tap.
    QTest::mouseClick(m_view, Qt::LeftButton, {},
                      QPoint(qRound(frame.right() - 3), qRound(frame.center().y())));
    EXPECT_EQ(log, QStringList{QStringLiteral("widget Pomodoro")});

    // Five points or more: a drag, which neither clicks the button nor taps.
    log.clear();
    m_buttonWidget->clicks.clear();
    QTest::mousePress(m_view, Qt::LeftButton, {}, onButton);
    // Reaching exactly 5 points starts the drag; each move from then on reports "changed" and the
    // release reports "ended" at its own position.
    QTest::mouseMove(m_view, onButton + QPoint(5, 0));
    QTest::mouseMove(m_view, onButton + QPoint(20, 0));
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, onButton + QPoint(20, 0));
    EXPECT_EQ(drags, (QStringList{QStringLiteral("changed %1 %2").arg(pomodoro.id).arg(onButton.x() + 5),
                                  QStringLiteral("changed %1 %2").arg(pomodoro.id).arg(onButton.x() + 20),
                                  QStringLiteral("ended %1 %2").arg(pomodoro.id).arg(onButton.x() + 20)}));
    // Once a press has become a drag, the release presses no button and fires no tap.
    EXPECT_TRUE(m_buttonWidget->clicks.isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DockEntryControllerTest, DragCutShortByHidingTheDockIsCancelled)
{
    QStringList drags;
    DockEntryController::DragHooks hooks;
    hooks.changed = [&](const DockEntry&, const QPointF&) { drags << QStringLiteral("changed"); };
    hooks.ended = [&](const DockEntry&, const QPointF&) { drags << QStringLiteral("ended"); };
    // Only cancelled receives no position, as the drag ends without a drop.
    hooks.cancelled = [&](const DockEntry& entry) { drags << QStringLiteral("cancelled ") + entry.id; };
    m_controller->setDragHooks(hooks);
    const DockEntry app = tile(DockEntry::Content::Case::app);
    QTest::mousePress(m_view, Qt::LeftButton, {}, centre(app));
    // A 30-point move upward is well past the threshold, so the app tile is being dragged.
    QTest::mouseMove(m_view, centre(app) + QPoint(0, -30));
    EXPECT_EQ(m_controller->draggedId(), app.id);
    // Hiding the view must cancel the drag at once: no "ended", and no dragged id left behind.
    m_view->hide();
    EXPECT_EQ(drags, (QStringList{QStringLiteral("changed"), QStringLiteral("cancelled ") + app.id}));
    EXPECT_TRUE(m_controller->draggedId().isEmpty());
    // QTest remembers held buttons for the whole program: let go, or later hovers would be drags.
    m_view->show();
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, centre(app));
}

TEST_F(DockEntryControllerTest, FilesDroppedOnATileGoWhereItsKindSendsThem)
{
    using Case = DockEntry::Content::Case;
    // Group and others may write this launcher, which is what gets it refused below.
    const QString untrusted = writeFile(QStringLiteral("Downloads/evil.desktop"), desktopFile("Evil"));
    QFile::setPermissions(untrusted, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    const QUrl doc = QUrl::fromLocalFile(document);
    const QUrl app = QUrl::fromLocalFile(viewer);
    const QUrl dir = QUrl::fromLocalFile(otherFolder); // as file managers send it: no trailing "/"
    const QUrl evil = QUrl::fromLocalFile(untrusted);
    // The pinned apps as they stand after SetUp; rows expecting these pin nothing.
    const QStringList startApps{QStringLiteral("terminal.desktop"), QStringLiteral("editor.desktop")};

    struct Row {
        const char* name;
        std::function<DockEntry()> target;
        QList<QUrl> urls;
        bool openFilesOnDrop;
        QStringList expectedLog;
        QStringList expectedApps;
        QStringList expectedFolders;
        bool beeps = false; // a refusal is heard, not silent
    };
    const QString stackPath = folder;
    // Each row names a target tile, the dropped files and the openFilesOnDrop setting, and expects
    // the log, pinned apps, folders and beeps that result. "At its place" rows insert the new app
    // where the target tile stands, e.g. before the editor when dropped on it.
    const Row rows[] = {
        {"document and app on an app open only the document",
         [&] { return tile(Case::app, 1); },
         {doc, app},
         true,
         {QStringLiteral("open report.txt with ") + editor},
         startApps,
         {QStringLiteral("Stack")}},
        {"only apps on an app are pinned at its place",
         [&] { return tile(Case::app, 1); },
         {app},
         true,
         {},
         {QStringLiteral("terminal.desktop"), QStringLiteral("viewer.desktop"),
          QStringLiteral("editor.desktop")},
         {QStringLiteral("Stack")}},
        {"opening off: a folder becomes a stack, the document is ignored",
         [&] { return tile(Case::app); },
         {dir, doc},
         false,
         {},
         startApps,
         {QStringLiteral("Stack"), QStringLiteral("Projects")}},
        {"anything on the shelf goes on the shelf",
         [&] { return widgetTile(WidgetKind::shelf); },
         {app, doc},
         true,
         {QStringLiteral("shelf viewer.desktop,report.txt")},
         startApps,
         {QStringLiteral("Stack")}},
        {"apps on another widget join at its place",
         [&] { return widgetTile(WidgetKind::network); },
         {app},
         true,
         {},
         {QStringLiteral("terminal.desktop"), QStringLiteral("editor.desktop"),
          QStringLiteral("viewer.desktop")},
         {QStringLiteral("Stack")}},
        {"files on a folder move into it",
         [&] { return tile(Case::folder); },
         {doc, dir},
         true,
         {QStringLiteral("move report.txt,Projects/ into ") + stackPath},
         startApps,
         {QStringLiteral("Stack")}},
        {"files on the Trash are trashed",
         [&] { return tile(Case::trash); },
         {doc, app},
         true,
         {QStringLiteral("trash report.txt,viewer.desktop")},
         startApps,
         {QStringLiteral("Stack")}},
        {"a spacer adds apps at its place and folders",
         [&] { return tile(Case::spacer); },
         {dir, app},
         true,
         {},
         {QStringLiteral("terminal.desktop"), QStringLiteral("editor.desktop"),
          QStringLiteral("viewer.desktop")},
         {QStringLiteral("Stack"), QStringLiteral("Projects")}},
        {"a launcher anyone may write is never pinned",
         [&] { return tile(Case::separator); },
         {evil},
         true,
         {},
         startApps,
         {QStringLiteral("Stack")},
         true},
        {"a refused launcher leaves the others to be pinned",
         [&] { return tile(Case::spacer); },
         {evil, app},
         true,
         {},
         {QStringLiteral("terminal.desktop"), QStringLiteral("editor.desktop"),
          QStringLiteral("viewer.desktop")},
         {QStringLiteral("Stack")},
         true},
    };
    // Every row restarts from the same items and sets its own openFilesOnDrop, so rows never see
    // each other's pins or folders.
    const QList<DockItem> original = store().items();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store().setItems(original);
        DockSettings settings = store().settings();
        settings.openFilesOnDrop = row.openFilesOnDrop;
        store().setSettings(settings);
        // Lets the view rebuild its tiles before row.target() looks one up.
        QCoreApplication::processEvents();
        log.clear();
        // beeps is a running count, so each row checks only the difference it caused.
        const int beepsBefore = beeps;
        bool accepted = false;
        dropOn(centre(row.target()), row.urls, &accepted);
        EXPECT_TRUE(accepted);
        // What the files are, and whether launchers are trusted, is told by workers.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Waiting on all four at once, then checking each, shows which one differs if the
                // wait times out.
                return log == row.expectedLog && pinnedApps() == row.expectedApps &&
                       folders() == row.expectedFolders && beeps - beepsBefore == (row.beeps ? 1 : 0);
            },
            5000));
        EXPECT_EQ(log, row.expectedLog);
        EXPECT_EQ(pinnedApps(), row.expectedApps);
        EXPECT_EQ(folders(), row.expectedFolders);
        EXPECT_EQ(beeps - beepsBefore, row.beeps ? 1 : 0);
    }
}

TEST_F(DockEntryControllerTest, PlateDropsTrustTheSameApplicationFoldersAsTileDrops)
{
    // Writable by anyone, so only its place in an applications folder can make it trusted.
    const auto anyoneMayWrite = [](const QString& path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        return QUrl::fromLocalFile(path);
    };
    // A folder the desktop's own catalog does not know: only the tile actions name it.
    m_apps = homePath() + QStringLiteral("/opt/applications");
    const QUrl installed =
        anyoneMayWrite(writeFile(QStringLiteral("opt/applications/shared.desktop"), desktopFile("S")));
    const QUrl downloaded =
        anyoneMayWrite(writeFile(QStringLiteral("Downloads/shared.desktop"), desktopFile("S")));
    // Three points inside the plate's right edge, where the assert checks no tile lies, so this is
    // a drop on the plate itself.
    const QPointF onPlate(m_view->presentedPlate().right() - 3, m_view->presentedPlate().center().y());
    ASSERT_EQ(m_view->tileIndexAt(onPlate), -1);

    bool accepted = false;
    dropOn(onPlate.toPoint(), {downloaded, installed, QUrl::fromLocalFile(otherFolder)}, &accepted);
    EXPECT_TRUE(accepted);
    // One beep for the whole drop, although one launcher of three items is refused.
    EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == 1; }, 5000));
    // The refusal is told with why.
    EXPECT_EQ(refusedLaunchers, (QList<std::pair<QString, platform::LauncherTrust>>{
                                    {downloaded.toLocalFile(), platform::LauncherTrust::othersMayWrite}}));
    EXPECT_EQ(pinnedApps(), (QStringList{QStringLiteral("terminal.desktop"), QStringLiteral("editor.desktop"),
                                         QStringLiteral("shared.desktop")}));
    // The trusted launcher lands right after the existing apps, at index 2, ahead of the spacer;
    // the folder becomes a new stack.
    EXPECT_EQ(store().items()[2].kind, DockItem::Kind::app(installed.toLocalFile()));
    EXPECT_EQ(folders(), (QStringList{QStringLiteral("Stack"), QStringLiteral("Projects")}));
}

// A drop with only a remote URL must be refused and leave no log, no store change and no drop
// target behind.
TEST_F(DockEntryControllerTest, DropWithoutLocalFilesIsRefused)
{
    const QList<DockItem> before = store().items();
    bool accepted = true;
    dropOn(centre(tile(DockEntry::Content::Case::trash)),
           {QUrl(QStringLiteral("https://example.org/a.desktop"))}, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(store().items(), before);
    EXPECT_TRUE(m_tiles->dropTarget().isEmpty());
}

TEST_F(DockEntryControllerTest, FileDragOverATileGrowsItUntilTheDragLeaves)
{
    const DockEntry trash = tile(DockEntry::Content::Case::trash);
    const DockEntry stack = tile(DockEntry::Content::Case::folder);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(document)});
    QDragEnterEvent enter(centre(trash), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(m_tiles->dropTarget(), trash.id);
    // 60 ms in, the trash's growth is partway; after 1060 ms in all it has reached full size.
    clock.advance(60);
    const double partway = m_tiles->dropProgress(trash.id);
    EXPECT_GT(partway, 0.0);
    EXPECT_LT(partway, 1.0);
    clock.advance(1000);
    EXPECT_NEAR(m_tiles->dropProgress(trash.id), 1.0, 0.01);

    // Moving the drag over the stack makes it the target in place of the trash.
    QDragMoveEvent move(centre(stack), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &move);
    EXPECT_EQ(m_tiles->dropTarget(), stack.id);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_view, &leave);
    // Leaving clears the target, and after a further second both tiles are back to zero growth
    // with the driver idle.
    EXPECT_TRUE(m_tiles->dropTarget().isEmpty());
    clock.advance(1000);
    EXPECT_NEAR(m_tiles->dropProgress(trash.id), 0.0, 0.01);
    EXPECT_NEAR(m_tiles->dropProgress(stack.id), 0.0, 0.01);
    EXPECT_FALSE(m_driver.isRunning());

    // A drag without files makes no drop target.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(centre(trash), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &textEnter);
    EXPECT_TRUE(m_tiles->dropTarget().isEmpty());
}

TEST_F(DockEntryControllerTest, TileBouncesOnlyWhenItsAppStartsLaunching)
{
    // A reference, so it reads the store's settings as they are when each offset is taken.
    const DockSettings& settings = store().settings();
    // An app already launching when its tile appears does not bounce.
    m_dock->launching.startBouncing(viewer);
    store().addApps({QUrl::fromLocalFile(viewer)});
    QCoreApplication::processEvents();
    // The viewer is appended after the two existing apps, making it the third app tile.
    const DockEntry viewerTile = tile(DockEntry::Content::Case::app, 2);
    ASSERT_TRUE(viewerTile.content.asApp()->path == viewer);
    EXPECT_FALSE(m_tiles->isBouncing(viewerTile.id));

    const DockEntry terminalTile = tile(DockEntry::Content::Case::app);
    m_dock->launching.startBouncing(terminal);
    EXPECT_TRUE(m_tiles->isBouncing(terminalTile.id));
    // 300 ms in, the bounce is at about 0.35 of the icon size, e.g. 16.8 points for 48-point
    // icons, and a bottom dock moves the content up by that much.
    clock.advance(300);
    EXPECT_NEAR(m_tiles->bounceOffset(terminalTile.id, settings), 0.35 * settings.iconSize, 0.5);
    EXPECT_EQ(m_tiles->contentOffset(terminalTile.id, settings, DockPosition::bottom).y(),
              -m_tiles->bounceOffset(terminalTile.id, settings));
    // At 600 ms the tile is back down; at 750 ms it is rising again, so the bounce repeats while
    // the launch lasts.
    clock.advance(300);
    EXPECT_NEAR(m_tiles->bounceOffset(terminalTile.id, settings), 0.0, 0.5);
    clock.advance(150);
    EXPECT_GT(m_tiles->bounceOffset(terminalTile.id, settings), 1.0);

    // Stopping ends the bouncing state at once, and the offset is back to zero 250 ms later.
    m_dock->launching.stop(terminal);
    EXPECT_FALSE(m_tiles->isBouncing(terminalTile.id));
    clock.advance(250);
    EXPECT_NEAR(m_tiles->bounceOffset(terminalTile.id, settings), 0.0, 1e-6);
}

TEST_F(DockEntryControllerTest, WidgetTooltipIsShownAsPlainText)
{
    const DockEntry pomodoro = widgetTile(WidgetKind::pomodoro);
    // The help event carries both the view-local and the global position of the pomodoro's centre.
    QHelpEvent help(QEvent::ToolTip, centre(pomodoro), m_view->mapToGlobal(centre(pomodoro)));
    QCoreApplication::sendEvent(m_view, &help);
    // The markup must come out escaped, so the tooltip shows the tags as text.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;25:00&lt;/b&gt;")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

TEST_F(DockEntryControllerTest, HoveringAWidgetOfTheRealDockShowsItsTooltipAndCostsTheViewNothing)
{
    // The real dock lives in a panel that never becomes the active window; Qt shows tooltips only
    // in the active window unless the window asks otherwise.
    DockPanel panel;
    // Inside a DockPanel the view is in the same kind of window as on the real dock.
    m_view->setParent(&panel);
    panel.resize(m_view->size());
    // Whatever ends this test, the view goes back to the fixture, which deletes it.
    const auto giveBack = qScopeGuard([&] { m_view->setParent(nullptr); });
    // Qt's tooltip wake-up delay, cut so the test need not wait for it.
    class NoTooltipDelay : public QProxyStyle {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* data) const override
        {
            // Only the wake-up delay is changed; every other hint comes from the base style.
            return hint == SH_ToolTip_WakeUpDelay ? 0 : QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    NoTooltipDelay style;
    m_view->setStyle(&style);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Some other window has the focus, as always when the pointer rests on the dock.
    QWidget other;
    other.show();
    other.activateWindow();
    // With another window active, the tooltip must appear in an inactive panel.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(panel.isActiveWindow());
    ASSERT_TRUE(test::awaitAppNames(m_view->shownEntries()));
    // Taken only after the app names have arrived, so any later layout pass or paint comes from
    // hovering.
    const int passes = m_view->layoutPasses();
    const int paints = m_view->paintCount();

    const DockEntry pomodoro = widgetTile(WidgetKind::pomodoro);
    // A move two points left and then onto the centre gives the view real pointer motion over the
    // tile.
    QTest::mouseMove(m_view, centre(pomodoro) + QPoint(-2, 0));
    QTest::mouseMove(m_view, centre(pomodoro));
    EXPECT_TRUE(test::waitUntil([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("25:00"))) << QToolTip::text().toStdString();
    // The dock's pointer comes from its tick; hover moves lay nothing out and paint nothing.
    EXPECT_EQ(m_view->layoutPasses(), passes);
    EXPECT_EQ(m_view->paintCount(), paints);
    QToolTip::hideText();
    // The style is a local of this test while the view outlives it, so the view must stop using it
    // first.
    m_view->setStyle(nullptr);
}
