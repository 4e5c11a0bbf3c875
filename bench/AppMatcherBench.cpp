// Matching windows to applications over a catalogue of 300 .desktop files, and reading that
// catalogue through GIO. The files live in a private XDG data folder.
#include "FakeProcessTable.h"

#include "platform/AppMatcher.h"
#include "platform/linux/gio/GioAppCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

constexpr int appCount = 300;

// Written once, before GIO first reads the XDG variables.
struct Catalogue {
    QTemporaryDir root;
    platform::GioAppCatalog* catalog = nullptr;

    Catalogue()
    {
        const QString apps = root.path() + "/data/applications";
        const QString bin = root.path() + "/bin";
        QDir().mkpath(apps);
        QDir().mkpath(bin);
        QFile stub(bin + "/stub");
        stub.open(QIODevice::WriteOnly);
        stub.write("#!/bin/sh\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (int i = 0; i < appCount; ++i) {
            const QString program = QStringLiteral("program%1").arg(i);
            QFile::link(bin + "/stub", bin + '/' + program);
            // A mix of the shapes real catalogues have: reverse-DNS ids, StartupWMClass, plain.
            const QString id =
                i % 3 == 0 ? QStringLiteral("org.example.App%1").arg(i) : QStringLiteral("app%1").arg(i);
            QByteArray body = "[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(i) +
                              "\nExec=" + program.toUtf8() + " %U\nIcon=app" + QByteArray::number(i) + "\n";
            if (i % 5 == 0)
                body += "StartupWMClass=Class" + QByteArray::number(i) + "\n";
            QFile file(apps + '/' + id + ".desktop");
            file.open(QIODevice::WriteOnly);
            file.write(body);
        }
        qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + "/home"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.path() + "/data"));
        catalog = new platform::GioAppCatalog;
        catalog->waitForIndex(60000);
    }
};

Catalogue& catalogue()
{
    static Catalogue instance;
    return instance;
}

void BM_ReadCatalogue(benchmark::State& state)
{
    catalogue();
    for (auto _ : state) {
        // Read on its worker, from the folders up; the GUI thread waits here only to measure.
        platform::GioAppCatalog catalog;
        catalog.waitForIndex(60000);
        const QList<platform::AppEntry> entries = catalog.applications();
        if (entries.size() != appCount) {
            state.SkipWithError("catalogue incomplete");
            break;
        }
        benchmark::DoNotOptimize(platform::AppMatcher(entries));
    }
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

// 100 windows, one for each way of matching, and windows that match nothing at all (the
// slowest road: every rule fails, then the process is asked).
void BM_MatchWindows(benchmark::State& state)
{
    const platform::AppMatcher matcher(catalogue().catalog->applications());
    test::FakeProcessTable processes;
    QList<platform::WindowInfo> windows;
    for (int i = 0; i < 100; ++i) {
        platform::WindowInfo window;
        window.id = std::uint32_t(i + 1);
        window.pid = 1000 + i;
        const int app = i * 3 % appCount;
        switch (i % 5) {
        case 0: // StartupWMClass
            window.wmClass = QStringLiteral("Class%1").arg(app - app % 5);
            break;
        case 1: // reverse-DNS tail
            window.wmInstance = QStringLiteral("app%1").arg(app - app % 3);
            window.wmClass = window.wmInstance;
            break;
        case 2: // Name=
            window.wmClass = QStringLiteral("Application %1").arg(app);
            break;
        case 3: // the process's program
            window.wmClass = QStringLiteral("Unknown%1").arg(i);
            processes.names.insert(window.pid, {QStringLiteral("program%1").arg(app)});
            break;
        default: // nothing
            window.wmClass = QStringLiteral("Stranger%1").arg(i);
            processes.names.insert(window.pid, {QStringLiteral("stranger%1").arg(i)});
            break;
        }
        windows.append(window);
    }
    for (auto _ : state) {
        for (const platform::WindowInfo& window : windows)
            benchmark::DoNotOptimize(matcher.match(window, processes));
    }
    state.SetItemsProcessed(state.iterations() * windows.size());
}
BENCHMARK(BM_MatchWindows)->Unit(benchmark::kMicrosecond);

} // namespace
