#pragma once

#include "model/DockSettings.h"

#include <QStringList>
#include <QWidget>

class QPainter;

namespace orvik {

class IconCache;

// A miniature dock drawn from a settings value (the theme and profile cards): the dock's own
// plate with a smaller corner radius, the given apps' icons at 26 px in the settings' icon
// shape, and a widget placeholder in the settings' widget tile colour.
class MiniDock : public QWidget {
    Q_OBJECT
public:
    MiniDock(const DockSettings& settings, const QStringList& iconPaths, IconCache& icons,
             QWidget* parent = nullptr);

    void setSettings(const DockSettings& settings);
    void setIconPaths(const QStringList& iconPaths);
    const DockSettings& settings() const { return m_settings; }
    const QStringList& iconPaths() const { return m_iconPaths; }

    static constexpr int iconSide = 26;
    static constexpr int spacing = 5;
    static constexpr int padding = 6;
    static constexpr int placeholderSide = 22;

    // The miniature's size for `iconCount` icons.
    static QSize sizeFor(int iconCount);
    // Paints the miniature with its top-left corner at `origin`; for cards that draw their own.
    static void paint(QPainter& painter, const QPointF& origin, const DockSettings& settings,
                      const QStringList& iconPaths, IconCache& icons);
    // Where each icon and the placeholder go, from the origin.
    static QRectF iconFrame(int index);
    static QRectF placeholderFrame(int iconCount);

    QSize sizeHint() const override { return sizeFor(int(m_iconPaths.size())); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockSettings m_settings;
    QStringList m_iconPaths;
    IconCache& m_icons;
};

} // namespace orvik
