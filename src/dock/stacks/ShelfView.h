#pragma once

#include "dock/stacks/FileActions.h"
#include "dock/stacks/ShelfDragSource.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orvik {

class DockStore;
class FileGridView;
class IconCache;
class ShelfDragHandle;
class ShelfStore;

// The file shelf's panel, shown in a popover from the shelf tile: a header with the number of
// files, the handle that drags the selected files (or all of them) and "Clear"; then a grid of
// the files, where a click selects, a double click opens, a drag takes the file out to another
// program, and a hint line. The panel reads the shelf directly and follows it; it prunes files
// that are gone each time it is shown, once the shelf knows, and dims those it cannot reach.
class ShelfView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ShelfStore* shelf = nullptr;
        DockStore* store = nullptr; // for shelfRemoveAfterDrag
        IconCache* icons = nullptr;
        FileActions actions;
    };

    static inline const QString emptyTitle = QStringLiteral("Drop files on the shelf in your dock.");
    static inline const QString emptyDetail =
        QStringLiteral("They stay here until you drag them out. Nothing gets copied or moved.");
    static inline const QString idleHint =
        QStringLiteral("Drag a file out to use it. Double-click to open. Click to select several.");
    static constexpr int scrollWidth = 420;
    static constexpr int maxGridHeight = 380;

    ShelfView(std::function<void()> close, Services services, QWidget* parent = nullptr);
    ~ShelfView() override;

    static Services sharedServices();

    // The height of the grid's scroll view for `count` files: 116 pt a row of four and 24 pt
    // more, at most 380 pt.
    static int gridHeight(int count);
    // The hint under the grid for a selection of `selected` files.
    static QString hint(qsizetype selected);

    // The selected files, in shelf order.
    QList<QUrl> selection() const;
    // What the handle drags: the selected files, or all of them when none is selected.
    QList<QUrl> handleUrls() const;
    bool isEmptyShown() const;

    // Parts, for tests and screenshots.
    FileGridView& grid() const { return *m_grid; }
    ShelfDragHandle& handle() const { return *m_handle; }
    QPushButton& clearButton() const { return *m_clear; }
    QLabel& countLabel() const { return *m_count; }
    QLabel& hintLabel() const { return *m_hint; }
    QScrollArea& scrollArea() const { return *m_scroll; }
    QMenu* makeContextMenu(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void toggle(const QUrl& url);
    void open(const QUrl& url);
    void dragOut(const QList<QUrl>& urls);

    std::function<void()> m_close;
    Services m_services;
    std::unique_ptr<ShelfDragSource> m_dragSource;
    QList<QUrl> m_selection;
    // The files whose preview was asked for (found or not).
    QSet<QUrl> m_thumbnailsAsked;

    QLabel* m_count = nullptr;
    ShelfDragHandle* m_handle = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_filled = nullptr;
    QScrollArea* m_scroll = nullptr;
    FileGridView* m_grid = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace orvik
