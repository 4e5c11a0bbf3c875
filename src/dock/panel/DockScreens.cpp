#include "dock/panel/DockScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvik {

DockScreens::DockScreens(QObject* parent)
    : QObject(parent)
{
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
    connect(screen, &QScreen::availableGeometryChanged, this, &DockScreens::changed);
}

QList<DockScreen> DockScreens::screens() const
{
    QList<DockScreen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append({primary->name(), primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append({screen->name(), screen->geometry(), screen->availableGeometry()});
    }
    return result;
}

} // namespace orvik
