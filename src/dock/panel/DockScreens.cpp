#include "dock/panel/DockScreens.h"

#include "platform/linux/x11/XcbWorkArea.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace orvik {

DockScreens::DockScreens(QObject* parent)
    : DockScreens(platform::XcbWorkArea::shared(), parent)
{}

DockScreens::DockScreens(platform::WorkArea* workArea, QObject* parent)
    : QObject(parent)
    , m_workArea(workArea)
{
    if (m_workArea)
        connect(m_workArea, &platform::WorkArea::reservationsChanged, this, &DockScreens::changed);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DockScreens::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DockScreens::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void DockScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DockScreens::changed);
    if (!m_workArea)
        connect(screen, &QScreen::availableGeometryChanged, this, &DockScreens::changed);
}

QRect DockScreens::freeArea(const QRect& frame, const QList<platform::WorkArea::Reservation>& reserved)
{
    int left = frame.left();
    int top = frame.top();
    int right = frame.right();
    int bottom = frame.bottom();
    for (const platform::WorkArea::Reservation& band : reserved) {
        if (!band.rect.intersects(frame))
            continue;
        switch (band.edge) {
        case Qt::LeftEdge:
            left = std::max(left, band.rect.right() + 1);
            break;
        case Qt::RightEdge:
            right = std::min(right, band.rect.left() - 1);
            break;
        case Qt::TopEdge:
            top = std::max(top, band.rect.bottom() + 1);
            break;
        case Qt::BottomEdge:
            bottom = std::min(bottom, band.rect.top() - 1);
            break;
        }
    }
    if (left > right || top > bottom)
        return frame;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QList<DockScreen> DockScreens::screens() const
{
    QList<DockScreen> result;
    const QList<platform::WorkArea::Reservation> reserved =
        m_workArea ? m_workArea->reservations() : QList<platform::WorkArea::Reservation>();
    const auto describe = [&](QScreen* screen) {
        const QRect frame = screen->geometry();
        if (!m_workArea)
            return DockScreen{screen->name(), frame, screen->availableGeometry()};
        // Qt keeps a display's origin in the X screen's pixels and scales only its size.
        const double ratio = screen->devicePixelRatio();
        const QRect native(frame.topLeft(), (QSizeF(frame.size()) * ratio).toSize());
        const QRect free = freeArea(native, reserved);
        const QPointF origin = QPointF(frame.topLeft()) + QPointF(free.topLeft() - native.topLeft()) / ratio;
        return DockScreen{screen->name(), frame, QRectF(origin, QSizeF(free.size()) / ratio)};
    };
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append(describe(primary));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append(describe(screen));
    }
    return result;
}

} // namespace orvik
