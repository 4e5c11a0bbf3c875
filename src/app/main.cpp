#include "dock/DefaultTilePainter.h"
#include "dock/DockView.h"
#include "dock/DockWindowController.h"
#include "dock/IconCache.h"
#include "model/DockStore.h"
#include "platform/Defaults.h"
#include "platform/linux/TerminationSignals.h"

#include <QApplication>

using namespace orvik;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvik"));
    QApplication::setOrganizationName(QStringLiteral("Orvik"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A termination signal quits through the event loop, so aboutToQuit flushes the settings.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::terminationRequested, &app,
                     &QApplication::quit);

    platform::Defaults::shared();
    // Loads (or, at the very first start, creates) everything the dock keeps.
    DockStore& store = DockStore::shared();

    // The dock: its panel on the chosen display, tucked away when auto-hide is on, shown
    // without taking focus from the active application.
    DockWindowController dock(store);
    dock.view().setTilePainter(std::make_unique<DefaultTilePainter>(&IconCache::shared()));
    dock.showPanel();

    return app.exec();
}
