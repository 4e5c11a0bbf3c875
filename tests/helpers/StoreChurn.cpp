// A child for the crash-consistency test: the dock's own store, file shelf and custom-icon copies
// over the defaults in $XDG_CONFIG_HOME, changed in a loop until the test kills it. Generation n
// sets the weather city to "n" and the first spacer's width to n in one go, so a torn save shows
// as a mismatch; every few generations it also copies a custom icon and changes the shelf. Each
// generation is saved at once, and "n" is printed after its save.
//   orvik_store_churn <icon-a> <icon-b> <shelf-file>...
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioDesktop.h"
#include "widgets/ShelfStore.h"

#include "FakeSounds.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace orvik;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3)
        return 2;
    platform::useGioDesktop();
    platform::useFileWorkers(QStringLiteral(ORVIK_FILE_WORKER));
    platform::Defaults& defaults = platform::Defaults::shared();
    DockStore& store = DockStore::shared();
    test::FakeSounds sounds;
    ShelfStore shelf(defaults, sounds);

    qint64 generation = store.settings().weatherCity.toLongLong();
    std::printf("ready %lld\n", generation);
    std::fflush(stdout);

    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] {
        ++generation;
        store.mutateSettings([&](DockSettings& settings) {
            settings.weatherCity = QString::number(generation);
            settings.iconSize = 30 + double(generation % 50);
        });
        store.mutateItems([&](QList<DockItem>& items) {
            items.clear();
            items << DockItem::make(DockItem::Kind::spacer(double(generation)));
            for (qint64 i = 0; i < generation % 4; ++i)
                items << DockItem::make(DockItem::Kind::separator());
        });
        if (generation % 5 == 0)
            store.setCustomIcon(QStringLiteral("/churn.desktop"),
                                QUrl::fromLocalFile(arguments.at(int(generation / 5 % 2))));
        if (generation % 3 == 0) {
            const QUrl file = QUrl::fromLocalFile(arguments.at(2 + int(generation % (arguments.size() - 2))));
            if (shelf.items().contains(file))
                shelf.remove(file);
            else
                shelf.add({file});
        }
        defaults.flush();
        std::printf("%lld\n", generation);
        std::fflush(stdout);
    });
    loop.start(0);
    return app.exec();
}
