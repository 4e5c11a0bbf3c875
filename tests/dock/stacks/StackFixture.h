#pragma once

// A folder "Stack" in a temporary home, a real folder cache over the folder items of the test's
// store, and the services a folder stack is made with, for the tests of the stack and its popover.

#include "dock/icons/IconCache.h"
#include "dock/stacks/StackView.h"
#include "system/FolderCache.h"

#include "StoreFixture.h"
#include "XTestClient.h"

#include <QDir>

#include <memory>

namespace orvik::test {

class StackFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        folder = homePath() + QStringLiteral("/Stack");
        QDir().mkpath(folder);
        m_folders = std::make_unique<FolderCache>(clock, [this] {
            QList<FolderCache::Folder> folders;
            for (const DockItem& item : store().items()) {
                if (const auto* each = item.kind.asFolder())
                    folders << FolderCache::Folder{each->path, each->sort};
            }
            return folders;
        });
    }

    // A derived TearDown() frees what reads the cache, then calls this.
    void TearDown() override
    {
        waitUntil([this] { return !m_folders->isBusy(); });
        m_folders.reset();
        StoreFixture::TearDown();
    }

    QString addFile(const QString& name) { return writeFile(QStringLiteral("Stack/") + name, "x"); }

    // Makes the folder the store's one item, in `sort`.
    DockItem keepFolder(StackSort sort)
    {
        const DockItem item = DockItem::make(DockItem::Kind::folder(folder, sort));
        store().setItems({item});
        return item;
    }

    // The stack's services over the store, the cache and an icon cache; no file actions.
    StackView::Services stackServices()
    {
        StackView::Services services;
        services.store = &store();
        services.folders = m_folders.get();
        services.icons = &m_icons;
        return services;
    }

    QString folder;
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<FolderCache> m_folders;
};

} // namespace orvik::test
