#pragma once

#include "model/WidgetKind.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QToolButton;
class QVariantAnimation;

namespace orvik {

class DockStore;
class WidgetTilePainter;
class WidgetTileView;

// One kind in the widget gallery: a live tile on a dark plate, the kind's title and
// description, and its action: "Add to Dock" while no widget of the kind is in the dock, else a
// check-mark menu ("Add Another", "Remove from Dock") with a count badge from two on. Adding
// pops the check mark for 0.3 s.
class WidgetGalleryCard : public QWidget {
    Q_OBJECT
public:
    WidgetGalleryCard(DockStore& store, WidgetKind kind, std::unique_ptr<WidgetTilePainter> tile,
                      QWidget* parent = nullptr);
    ~WidgetGalleryCard() override;

    WidgetKind kind() const { return m_kind; }

    // The icon size of the preview for width and height multiples w and h: at most 150 wide,
    // 70 high and 48 per icon. Multiples of 0 or below (a hand-edited file) count as a hundredth.
    static double previewSize(double w, double h);

    void add();
    void removeOne();

    // Widgets of this kind in the dock.
    int count() const;
    bool isHovered() const { return m_hovered; }
    bool justAdded() const { return m_justAdded; }
    // How far the check mark is grown (1 … 1.2).
    double popScale() const { return m_popScale; }

    QToolButton* addButton() const { return m_addButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    WidgetTileView* preview() const { return m_tile; }

    static constexpr int resetDelayMs = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void setJustAdded(bool justAdded);
    void setHovered(bool hovered);
    void updateMenuIcon();

    DockStore& m_store;
    WidgetKind m_kind;
    WidgetTileView* m_tile = nullptr;
    QWidget* m_previewPlate = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    bool m_hovered = false;
    bool m_justAdded = false;
    double m_popScale = 1;
    int m_shownCount = -1;
    QVariantAnimation* m_pop = nullptr;
    QVariantAnimation* m_hoverZoom = nullptr;
};

} // namespace orvik
