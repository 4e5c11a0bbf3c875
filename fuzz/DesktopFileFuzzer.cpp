// .desktop files, as a dropped launcher or an installed app hands them in: read through GIO, the
// Exec line split into its arguments, then matched against windows as the running-apps monitor
// does. An entry read must be found again by its own StartupWMClass.
#include "platform/AppMatcher.h"
#include "platform/linux/gio/GioAppCatalog.h"

#include "support/FuzzEnvironment.h"

#include "FakeProcessTable.h"

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::scratchFolder() + QStringLiteral("/launchers/fuzz.desktop");
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    platform::GioAppCatalog catalog;
    const auto entry = catalog.entryForPath(path);
    if (!entry)
        return 0;
    const platform::AppMatcher matcher({*entry});
    test::FakeProcessTable processes;
    processes.names.insert(7, entry->execArguments.mid(0, 1));

    platform::WindowInfo window;
    window.pid = 7;
    window.wmClass = entry->startupWMClass;
    window.wmInstance = entry->name;
    const auto match = matcher.match(window, processes);
    if (!entry->startupWMClass.isEmpty() && match.path != entry->path)
        std::abort();
    return 0;
}
