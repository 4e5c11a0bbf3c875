#pragma once

#include "model/DockEntry.h"
#include "model/DockSettings.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace orvik {

class DockStore;
class DockView;
class WallpaperBackground;
struct SettingsContext;

// The live preview on top of the settings window's right column: the desktop picture, a
// second dock view in preview mode (bottom layout, its own hover, drags and puffs drawn
// inside it, no window previews) sized as a bottom dock panel would be and shrunk to fit,
// and the caption in the top-left corner.
class DockPreviewHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int heroHeight = 200;

    // Where the preview goes in an area of `offered` size.
    struct Layout {
        QSizeF natural; // the preview dock's own size (W × H)
        double scale = 1;
        QRectF frame; // the shrunk dock in the area, at the bottom centre
    };
    static Layout previewLayout(const QSizeF& offered, const QList<DockEntry>& entries,
                                const DockSettings& settings);

    DockPreviewHero(const SettingsContext& context, QWidget* parent = nullptr);

    DockView& dockView() const { return *m_dock; }
    const Layout& currentLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRelayout();
    void relayout();

    DockStore& m_store;
    WallpaperBackground* m_backdrop = nullptr;
    DockView* m_dock = nullptr;
    QWidget* m_caption = nullptr;
    Layout m_layout;
    bool m_relayoutQueued = false;
};

} // namespace orvik
