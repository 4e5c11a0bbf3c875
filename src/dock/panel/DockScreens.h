#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class QScreen;

namespace orvik {

// One display as the dock sees it, in global coordinates (top-left origin, y down, points).
struct DockScreen {
    // The output's name: it tells displays apart (an empty name is no display id) and is what
    // the "specific" screen setting names.
    QString name;
    QRectF frame;
    // The frame without panels and bars of the desktop.
    QRectF visibleFrame;

    friend bool operator==(const DockScreen&, const DockScreen&) = default;
};

// The displays, the primary one first, and a signal whenever any of them is added, removed or
// changes its geometry. The base class reads Qt's screens; tests override screens().
class DockScreens : public QObject {
    Q_OBJECT

public:
    explicit DockScreens(QObject* parent = nullptr);

    virtual QList<DockScreen> screens() const;

signals:
    // Bursts (a display plugged in changes several screens) are reported as they come; the
    // dock window controller coalesces them.
    void changed();

private:
    void watch(QScreen* screen);
};

} // namespace orvik
