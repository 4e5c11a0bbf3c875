// LauncherEntry "Update" signals from apps on the session bus: any sender, any app uri and any
// property map, with the clock moving between them and senders leaving. The table of entries
// stays bounded and holds only whole counts.
#include "system/LauncherEntries.h"

#include "support/DBusPeer.h"
#include "support/DBusValues.h"
#include "support/FuzzEnvironment.h"

#include "FakeClock.h"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::FuzzInput input(data, size);
    const QStringList words{QStringLiteral("count"),
                            QStringLiteral("count-visible"),
                            QStringLiteral("progress"),
                            QStringLiteral("urgent"),
                            QStringLiteral("application://firefox.desktop"),
                            QStringLiteral("application://org.gnome.Nautilus"),
                            QStringLiteral("application://"),
                            QStringLiteral("file:///a.desktop")};
    fuzz::DBusValues values(input, words);

    // The announcements of one input travel in one message: (app uri, properties) pairs.
    QVariantList arguments;
    QList<int> senders;
    while (!input.atEnd() && arguments.size() < 64) {
        senders.append(input.byte() % 4);
        arguments << input.word(words);
        // Now and then something that is no property map, which the bus dispatch drops.
        if (input.byte() == 0xff)
            arguments << values.value();
        else
            arguments << values.properties();
    }
    const auto reply = fuzz::DBusPeer::shared().reply(arguments);
    if (!reply)
        return 0;

    test::FakeClock clock;
    LauncherEntries entries(clock);
    const QVariantList received = reply->arguments();
    for (qsizetype i = 0; i + 1 < received.size(); i += 2) {
        const QString sender = QStringLiteral(":1.%1").arg(senders.value(i / 2));
        if (received[i].metaType() != QMetaType::fromType<QString>() ||
            received[i + 1].metaType() != QMetaType::fromType<QDBusArgument>() ||
            qvariant_cast<QDBusArgument>(received[i + 1]).currentSignature() != QLatin1String("a{sv}"))
            continue;
        entries.update(sender, received[i].toString(), qdbus_cast<QVariantMap>(received[i + 1]));
        if (senders.value(i / 2) == 3)
            entries.senderLeft(QStringLiteral(":1.2"));
        clock.advance(senders.value(i / 2) * 40);
    }
    clock.advance(1000);
    const QList<LauncherEntries::Entry> list = entries.entries();
    if (list.size() > LauncherEntries::maxEntries)
        std::abort();
    for (const LauncherEntries::Entry& entry : list) {
        const QString label = entry.badgeLabel();
        bool whole = false;
        if (!label.isEmpty() && (label.toLongLong(&whole) <= 0 || !whole))
            std::abort();
    }
    return 0;
}
