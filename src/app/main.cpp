#include "app/AppDelegate.h"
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

    AppDelegate delegate;
    delegate.start();
    return app.exec();
}
