#pragma once

// The real dock on a real X server with a folder stack, the file shelf and the Trash, for the
// integration tests of the stack and shelf popovers: taps come from xdotool, files arrive from
// the drag-source helper and leave for the drop-target helper, each a process of its own.

#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/ShelfView.h"
#include "dock/stacks/StackView.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/SymbolWidgetTile.h"
#include "dock/view/TileActions.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "platform/files/Trash.h"
#include "platform/files/TrashEmptier.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "system/FolderCache.h"
#include "system/LaunchAnimator.h"
#include "widgets/ShelfStore.h"
#include "widgets/TrashMonitor.h"

#include "FakeAlerts.h"
#include "FakeSounds.h"
#include "PointerDrive.h"
#include "QtGTestPrinters.h"
#include "RealDockFixture.h"
#include "RecordingScriptRunner.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace orvik::test {

// Waits as long as a loaded machine may need (programs start and X round trips take seconds
// there); each wait ends as soon as its condition holds.
inline bool waitLong(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return waitUntil(condition, timeoutMs);
}

class FileTilesFixture : public RealDockFixture {
protected:
    void TearDown() override
    {
        m_dock.reset();
        if (m_folders)
            waitLong([this] { return !m_folders->isBusy(); });
        m_folders.reset();
        m_trash.reset();
        m_shelf.reset();
        RealDockFixture::TearDown();
    }

    FolderCache& folders()
    {
        if (!m_folders) {
            m_folders = std::make_unique<FolderCache>(platform::Clock::system(), [this] {
                QList<FolderCache::Folder> list;
                for (const DockItem& item : store().items()) {
                    if (const auto* folder = item.kind.asFolder())
                        list << FolderCache::Folder{folder->path, folder->sort};
                }
                return list;
            });
        }
        return *m_folders;
    }

    ShelfStore& shelf()
    {
        if (!m_shelf)
            m_shelf = std::make_unique<ShelfStore>(defaults(), m_sounds);
        return *m_shelf;
    }

    FileActions fileActions()
    {
        FileActions actions;
        actions.open = [this](const QUrl& url) {
            // Made on first use, after the test's home is in place: GIO reads the desktop's
            // folders once per process.
            if (!m_opener)
                m_opener = std::make_unique<platform::GioAppOpener>(platform::AppCatalog::shared());
            m_opener->openUrl(url);
        };
        actions.showInFileManager = [this](const QList<QUrl>& urls) { shownInFileManager << urls; };
        actions.moveToTrash = [this](const QList<QUrl>& urls, std::function<void()> moved) {
            m_trash->moveToTrash(urls, std::move(moved));
        };
        return actions;
    }

    // The dock as the program builds it, over this test's services.
    DockWindowController& showDock()
    {
        m_trash = std::make_unique<TrashMonitor>(platform::Clock::system(), m_sounds, m_alerts, m_scripts,
                                                 platform::Trash(), m_emptier, [] { return true; });
        FolderCache& cache = folders();
        cache.refreshAll();
        waitLong([&] { return !cache.isBusy(); });
        makeDock();
        DockEntryView::Sources sources;
        sources.isTrashFull = [this] { return m_trash->isFull(); };
        sources.folderListing = [&cache](const QString& path, StackSort sort) {
            return cache.listing(path, sort);
        };
        paintTiles(sources).setWidgetPainterFactory([](WidgetKind) -> std::unique_ptr<WidgetTilePainter> {
            return std::make_unique<SymbolWidgetTile>();
        });
        TileActions actions;
        actions.reloadFolder = [&cache](const QString& path, StackSort sort) { cache.reload(path, sort); };
        actions.moveToTrash = [this](const QList<QUrl>& urls) { m_trash->moveToTrash(urls); };
        actions.addToShelf = [this](const QList<QUrl>& urls) { shelf().add(urls); };
        m_controller =
            new DockEntryController(m_dock->view(), *m_tiles, store(), m_launching, actions, &m_dock->view());
        m_controller->setFilePopoverFactory([this](DockEntryController::PopoverKind kind,
                                                   const DockEntry& entry, QWidget* parent) {
            auto* popover = new PopoverWindow(parent);
            QPointer<PopoverWindow> guard(popover);
            const auto close = [guard] {
                if (guard)
                    guard->close();
            };
            if (kind == DockEntryController::PopoverKind::stack) {
                StackView::Services services;
                services.store = &store();
                services.folders = &folders();
                services.icons = &m_icons;
                services.actions = fileActions();
                const auto* folder = entry.content.asFolder();
                popover->setContent(new StackView(folder->path, folder->sort, entry.itemID, close, services));
            } else {
                ShelfView::Services services;
                services.shelf = &shelf();
                services.store = &store();
                services.icons = &m_icons;
                services.actions = fileActions();
                popover->setContent(new ShelfView(close, services));
            }
            return popover;
        });
        m_dock->showPanel();
        EXPECT_TRUE(awaitPlacedPanel(20000));
        return *m_dock;
    }

    // Clicks the tile with the real pointer and waits for its popover to be on screen.
    PopoverWindow* clickForPopover(const DockEntry& entry)
    {
        const QPoint centre = screenCentre(entry);
        movePointer(centre - QPoint(3, 0));
        movePointer(centre);
        // The tiles settle under the pointer before the click.
        waitLong([&] { return !m_dock->view().isAnimating(); }, 30000);
        movePointer(screenCentre(entry));
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        waitLong([&] {
            PopoverWindow* popover = m_controller->popover();
            return popover && popover->isVisible() && popover->windowHandle() &&
                   popover->windowHandle()->isExposed();
        });
        return m_controller->popover();
    }

    // Saves a picture of `widget` next to the test program, for a person to look at.
    static void screenshot(QWidget& widget, const QString& name)
    {
        widget.grab().save(QCoreApplication::applicationDirPath() + u'/' + name);
    }

    FakeSounds m_sounds;
    FakeAlerts m_alerts;
    RecordingScriptRunner m_scripts{false};
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    platform::TrashEmptier m_emptier;
    std::unique_ptr<platform::GioAppOpener> m_opener;
    QList<QUrl> shownInFileManager;
    std::unique_ptr<TrashMonitor> m_trash;
    std::unique_ptr<FolderCache> m_folders;
    std::unique_ptr<ShelfStore> m_shelf;
    DockEntryController* m_controller = nullptr;
};

} // namespace orvik::test
