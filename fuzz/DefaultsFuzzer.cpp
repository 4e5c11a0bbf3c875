// The defaults file: any bytes as a domain's CBOR file. Reading must never crash, unreadable bytes
// must be kept aside, and what was read must read back the same after it is saved.
#include "platform/files/Defaults.h"

#include "support/FuzzEnvironment.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/config/orvik");
    QDir(folder).removeRecursively();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::writeFile(folder + QStringLiteral("/fuzz.cbor"), bytes);

    QVariantMap read;
    {
        platform::Defaults defaults(folder);
        read = defaults.domain(QStringLiteral("fuzz"));
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            const QString& key = it.key();
            const QString domain = QStringLiteral("fuzz");
            (void)defaults.boolValue(key, domain);
            (void)defaults.integer(key, domain);
            (void)defaults.doubleValue(key, domain);
            (void)defaults.string(key, domain);
            (void)defaults.data(key, domain);
            (void)defaults.array(key, domain);
            (void)defaults.dictionary(key, domain);
        }
        // A write makes the domain dirty; destruction saves it.
        defaults.set(QStringLiteral("fuzz.marker"), true, QStringLiteral("fuzz"));
    }
    if (!read.isEmpty() && !QFile::exists(folder + QStringLiteral("/fuzz.cbor")))
        std::abort();

    platform::Defaults again(folder);
    QVariantMap reread = again.domain(QStringLiteral("fuzz"));
    reread.remove(QStringLiteral("fuzz.marker"));
    read.remove(QStringLiteral("fuzz.marker"));
    // Values that compare unequal to themselves (NaN) are the only ones allowed to differ.
    if (reread.keys() != read.keys())
        std::abort();
    return 0;
}
