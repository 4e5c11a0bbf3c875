// Reading the window list of an X display with 100 client windows, as every change of the list
// makes the window system read it, and the refresh of the running-apps monitor that follows.
// The display is a private Xvfb without a window manager; the benchmark writes the client list
// itself.
#include "ChildProcess.h"
#include "FakeAppCatalog.h"
#include "FakeClock.h"
#include "FakeProcessTable.h"
#include "XTestClient.h"

#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvik;

namespace {

constexpr int windowCount = 100;

struct Display {
    test::XvfbServer server;
    std::unique_ptr<test::XTestClient> client;
    QList<std::uint32_t> windows;
    bool ready = false;

    Display()
    {
        static int argc = 1;
        static char name[] = "WindowSystemBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        if (!server.start(false))
            return;
        client = std::make_unique<test::XTestClient>(server.display());
        if (!client->isConnected())
            return;
        for (int i = 0; i < windowCount; ++i) {
            const QByteArray name = "app" + QByteArray::number(i % 20);
            windows.append(client->create({name,
                                           name.toUpper(),
                                           std::uint32_t(1000 + i),
                                           "_NET_WM_WINDOW_TYPE_NORMAL",
                                           {},
                                           0,
                                           "Window " + QByteArray::number(i)}));
        }
        client->setRootWindowList("_NET_CLIENT_LIST", windows);
        client->setRootWindowList("_NET_CLIENT_LIST_STACKING", windows);
        ready = true;
    }
};

Display& display()
{
    static Display instance;
    return instance;
}

// Runs the event loop until the read under way is whole.
void finishRead(platform::XcbWindowSystem& windows)
{
    while (windows.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_ReadWindowList(benchmark::State& state)
{
    Display& d = display();
    if (!d.ready) {
        state.SkipWithError("no private X server");
        return;
    }
    platform::XcbWindowSystem windows(d.server.display());
    for (auto _ : state) {
        windows.refresh();
        finishRead(windows);
        const QList<platform::WindowInfo> list = windows.windows();
        if (list.size() != windowCount) {
            state.SkipWithError("window list incomplete");
            break;
        }
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * windowCount);
}
BENCHMARK(BM_ReadWindowList)->Unit(benchmark::kMicrosecond);

// A whole refresh of the monitor: the window list as last read, matching (cached after the
// first round), start times (cached) and the comparison that finds nothing changed.
void BM_MonitorRefresh(benchmark::State& state)
{
    Display& d = display();
    if (!d.ready) {
        state.SkipWithError("no private X server");
        return;
    }
    platform::XcbWindowSystem windows(d.server.display());
    finishRead(windows);
    test::FakeAppCatalog catalog;
    for (int i = 0; i < 20; ++i)
        catalog.add(QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i));
    test::FakeProcessTable processes;
    for (int i = 0; i < windowCount; ++i)
        processes.startTimes.insert(1000 + i, 10 * i);
    test::FakeClock clock;
    LaunchAnimator animator(clock, [] { return true; });
    RunningAppsMonitor monitor(windows, catalog, processes, animator, 1);
    if (monitor.regularAppPaths().size() != 20) {
        state.SkipWithError("apps not matched");
        return;
    }
    for (auto _ : state)
        monitor.refresh();
}
BENCHMARK(BM_MonitorRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
