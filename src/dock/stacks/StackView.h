#pragma once

#include "dock/stacks/FileActions.h"
#include "model/StackSort.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace orvik {

class DockStore;
class FileGridView;
class FolderCache;
class IconCache;

// The content of a folder tile's popover: a header with the folder's icon and name, the sort
// menu and "Open in Files", then a grid of the folder's first 80 entries, each of which opens on
// a click, drags out to other programs, and offers "Show in Files" and "Move to Trash" in its
// context menu. The listing comes from the folder cache and follows it; choosing another sort
// changes the folder item, and the stack follows the item.
class StackView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        DockStore* store = nullptr;
        FolderCache* folders = nullptr;
        IconCache* icons = nullptr;
        FileActions actions;
    };

    static inline const QString emptyText =
        QStringLiteral("This folder is empty or Orvik doesn't have access to it.");
    static constexpr int scrollWidth = 470;
    static constexpr int maxGridHeight = 420;

    StackView(QString path, StackSort sort, std::optional<QUuid> itemID, std::function<void()> dismiss,
              Services services, QWidget* parent = nullptr);

    // The services of the running program.
    static Services sharedServices();

    // The title of `sort` in the sort menu.
    static QString sortTitle(StackSort sort);
    // The height of the grid's scroll view for `count` entries: 104 pt a row of five and 24 pt
    // more, at most 420 pt.
    static int gridHeight(int count);

    StackSort sort() const { return m_sort; }
    QList<QUrl> entries() const;
    bool isEmptyShown() const;
    // Whether the body is blank because the folder has not been read yet.
    bool isUnreadShown() const;

    // Parts, for tests and the screenshots.
    FileGridView& grid() const { return *m_grid; }
    QScrollArea& scrollArea() const { return *m_scroll; }
    QMenu& sortMenu() const { return *m_sortMenu; }
    QToolButton& sortButton() const { return *m_sortButton; }
    QWidget& openButton() const { return *m_openButton; }
    QLabel& nameLabel() const { return *m_name; }
    // The context menu of one entry, filled and not shown (contextMenu shows it).
    QMenu* makeContextMenu(const QUrl& url);

private:
    void refresh();
    void itemsChanged();
    void updateSortMenu();
    void chooseSort(StackSort sort);
    void openEntry(const QUrl& url);
    void showContextMenu(const QUrl& url, const QPoint& globalPos);
    void dragOut(const QList<QUrl>& urls);

    QString m_path;
    StackSort m_sort;
    std::optional<QUuid> m_itemID;
    std::function<void()> m_dismiss;
    Services m_services;

    QLabel* m_name = nullptr;
    QToolButton* m_sortButton = nullptr;
    QMenu* m_sortMenu = nullptr;
    QWidget* m_openButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_unread = nullptr;
    QScrollArea* m_scroll = nullptr;
    FileGridView* m_grid = nullptr;
};

} // namespace orvik
