// Whether the dock's memory stays flat over a long session: the resident size before and after
// 10,000 reveal-and-tuck cycles of the auto-hidden dock, before and after 10,000 tiles added to
// and removed from the store, each time laid out and painted again, and before and after 1,000
// files created in and deleted from a folder the dock shows as a stack, with the stack's popover
// closed and open, the dock (and the popover) drawn each time the stack changes. Each run first
// warms up, so caches that fill once are full before the first reading. The growth is the counter
// rss_growth_kB; scripts/memory-flat builds and runs this.
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/DockScreens.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/StackView.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "platform/PanelWindows.h"
#include "platform/folders/FileKinds.h"
#include "platform/folders/FolderChanges.h"
#include "system/FolderCache.h"

#include "BenchDock.h"
#include "ResidentGrowth.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;
using bench::measureGrowth;
using bench::settle;

namespace {

constexpr int warmUpCycles = 1000;
constexpr int measuredCycles = 10000;

// A shown auto-hidden dock of forty tiles over fakes, on a fake clock.
struct AutoHiddenDock : bench::BenchDock {
    AutoHiddenDock()
        : BenchDock(bench::fortyItems())
    {
        store->mutateSettings([](DockSettings& s) {
            s.autoHide = true;
            s.autoHideDelay = 0;
        });
        cursor = QPointF(960, 300);
        controller();
        settle();
    }

    // The pointer comes to the screen's bottom edge, the dock glides out, the pointer leaves and
    // the dock glides back after the leave wait. False when the dock did not follow.
    bool revealAndTuck()
    {
        cursor = QPointF(screens.frame.center().x(), screens.frame.bottom() - 1);
        clock.advance(DockWindowController::tickIntervalMs);
        const bool revealed = !controller().isTucked();
        clock.advance(300); // the glide out
        settle();
        cursor = QPointF(screens.frame.center().x(), 300);
        clock.advance(qRound64(DockWindowController::tuckAfterSeconds * 1000) +
                      3 * DockWindowController::tickIntervalMs);
        const bool tucked = controller().isTucked();
        clock.advance(300); // the glide back
        settle();
        return revealed && tucked;
    }

    // One app tile added to the store and removed again, the dock settling after each change.
    bool addAndRemoveTile()
    {
        const DockItem item = DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/visitor.desktop")));
        const qsizetype before = controller().view().entries().size();
        store->mutateItems([&](QList<DockItem>& items) { items.insert(items.size() / 2, item); });
        settle();
        clock.advance(300); // the tile's arrival animation
        settle();
        const bool added = controller().view().entries().size() == before + 1;
        store->removeItem(item.id);
        settle();
        clock.advance(300);
        settle();
        return added && controller().view().entries().size() == before;
    }
};

// The dock with a folder stack (newest first, as the first-run Downloads stack) of a private
// folder, its tiles drawn by the program's tile painter over a folder cache, file kinds and an
// icon cache wired as the program wires its shared ones. Files come and go in the folder as a
// browser's downloads do; the kernel's reports of them are let through on the fake clock.
struct StackedFolderDock : bench::BenchDock {
    StackedFolderDock()
        : BenchDock(bench::fortyItems())
        , folders(
              clock, [this] { return dockFolders(); }, &kinds)
        , icons(IconCache::Sources{[this] { return store->customIcons(); },
                                   [this] { return store->iconPackPath(); }, nullptr, &kinds})
    {
        const DockItem stack = DockItem::make(DockItem::Kind::folder(folder.path(), StackSort::dateAdded));
        store->mutateItems([&](QList<DockItem>& items) { items.insert(items.size() - 1, stack); });
        // A few files that stay, so the stack is never empty.
        for (int i = 0; i < 5; ++i)
            writeFile(folder.filePath(QStringLiteral("kept %1.pdf").arg(i)));
        DockEntryView::Sources sources;
        sources.icons = &icons;
        sources.folderListing = [this](const QString& path, StackSort sort) {
            return folders.listing(path, sort);
        };
        auto tiles = std::make_unique<DockEntryView>(std::move(sources), animations);
        QObject::connect(&folders, &FolderCache::contentsChanged, tiles.get(), &TilePainter::repaintNeeded);
        controller().view().setTilePainter(std::move(tiles));
        folders.refreshAll();
        waitFor([&] { return listing().size() == 5; });
        settle();
    }

    ~StackedFolderDock() { delete popover.data(); }

    QList<FolderCache::Folder> dockFolders() const
    {
        QList<FolderCache::Folder> found;
        for (const DockItem& item : store->items()) {
            if (const DockItem::Kind::Folder* stack = item.kind.asFolder())
                found.append({stack->path, stack->sort});
        }
        return found;
    }

    FolderCache::Listing listing() const
    {
        return folders.contents().value(FolderCache::key(folder.path(), StackSort::dateAdded));
    }

    static void writeFile(const QString& path)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("partial download");
    }

    // Processes events, letting the fake clock run through the settling of the kernel's reports,
    // until `done` holds; false after 10 s.
    template <typename Done> bool waitFor(Done done)
    {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(platform::FolderChanges::settleMs);
        }
        return true;
    }

    // The stack's popover, open over the stack as a tap opens it.
    void openPopover()
    {
        StackView::Services services;
        services.store = store.get();
        services.folders = &folders;
        services.icons = &icons;
        popover = new PopoverWindow;
        popover->setContent(new StackView(
            folder.path(), StackSort::dateAdded, std::nullopt, [] {}, services));
        popover->popUp(QRect(900, 1000, 64, 64), DockPosition::bottom, false);
        settle();
    }

    // Draws what shows the stack, as the window system asks once the stack changed.
    void draw()
    {
        settle();
        controller().view().repaint();
        if (popover)
            popover->repaint();
    }

    // One file written into the folder and deleted again, the stack following each change.
    bool fileComesAndGoes()
    {
        const QString path = folder.filePath(QStringLiteral("download %1.part").arg(++m_files));
        const QUrl url = QUrl::fromLocalFile(path);
        writeFile(path);
        const bool listed = waitFor([&] { return listing().contains(url); });
        draw();
        QFile::remove(path);
        const bool gone = waitFor([&] { return !listing().contains(url); });
        draw();
        return listed && gone;
    }

    QTemporaryDir folderHolder;
    QDir folder{folderHolder.path()};
    platform::FileKinds kinds;
    FolderCache folders;
    IconCache icons;
    QPointer<PopoverWindow> popover;

private:
    int m_files = 0;
};

void BM_AutoHideRevealAndTuck(benchmark::State& state)
{
    AutoHiddenDock dock;
    measureGrowth(state, warmUpCycles, [&] { return dock.revealAndTuck(); });
}
BENCHMARK(BM_AutoHideRevealAndTuck)->Iterations(measuredCycles)->Unit(benchmark::kMicrosecond);

void BM_TileAddedAndRemoved(benchmark::State& state)
{
    AutoHiddenDock dock;
    dock.store->mutateSettings([](DockSettings& s) { s.autoHide = false; });
    settle();
    measureGrowth(state, warmUpCycles, [&] { return dock.addAndRemoveTile(); });
}
BENCHMARK(BM_TileAddedAndRemoved)->Iterations(measuredCycles)->Unit(benchmark::kMicrosecond);

constexpr int stackWarmUpFiles = 100;
constexpr int stackMeasuredFiles = 1000;

void BM_StackFileCreatedAndDeleted(benchmark::State& state, bool popoverOpen)
{
    StackedFolderDock dock;
    if (popoverOpen)
        dock.openPopover();
    measureGrowth(state, stackWarmUpFiles, [&] { return dock.fileComesAndGoes(); });
}
BENCHMARK_CAPTURE(BM_StackFileCreatedAndDeleted, popoverClosed, false)
    ->Iterations(stackMeasuredFiles)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StackFileCreatedAndDeleted, popoverOpen, true)
    ->Iterations(stackMeasuredFiles)
    ->Unit(benchmark::kMillisecond);

} // namespace
