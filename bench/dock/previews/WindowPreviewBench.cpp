// Window previews: capturing one 1280×800 window and scaling it to its 440×275 picture (the
// request, the 4 MB reply, the smooth scaling on a worker and the hand-back to the GUI thread),
// and filling the panel with six such windows from the moment the rest delay ends until the
// panel is on screen. The windows live on a private Xvfb without a window manager (the bench
// writes the client list itself); the panel is drawn offscreen.
#include "dock/panel/DockScreens.h"
#include "dock/previews/WindowPreviewController.h"
#include "platform/linux/x11/XcbWindowCapture.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "BenchDock.h"
#include "ChildProcess.h"
#include "FakeAppCatalog.h"
#include "FakeProcessTable.h"
#include "XTestClient.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace orvik;

namespace {

constexpr int windowCount = 6;
const QSize windowSize(1280, 800);

// Runs the event loop until `done` holds; false after 5 s.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Six large windows of one app on a private display, and the previews over them.
struct Bench : bench::BenchStore {
    Bench()
    {
        if (!server.start(false, "1920x1080x24"))
            return;
        client = std::make_unique<test::XTestClient>(server.display());
        if (!client->isConnected())
            return;
        for (int i = 0; i < windowCount; ++i) {
            const std::uint32_t id = client->create({"bench",
                                                     "Bench",
                                                     4242,
                                                     "_NET_WM_WINDOW_TYPE_NORMAL",
                                                     {},
                                                     0,
                                                     "Window " + QByteArray::number(i)});
            client->resize(id, windowSize.width(), windowSize.height());
            windows.append(id);
        }
        client->setRootWindowList("_NET_CLIENT_LIST", windows);
        client->setRootWindowList("_NET_CLIENT_LIST_STACKING", windows);

        windowSystem = std::make_unique<platform::XcbWindowSystem>(server.display());
        test::waitUntil([this] { return !windowSystem->isReading(); });
        capture = std::make_unique<platform::XcbWindowCapture>(server.display());
        catalog.add(QStringLiteral("bench.desktop"), QStringLiteral("Bench"), QStringLiteral("Bench"));
        // The windows are this process's own; the monitor is told another one is.
        monitor = std::make_unique<RunningAppsMonitor>(*windowSystem, catalog, processes, animator, 1);

        DockSettings settings = store->settings();
        settings.windowPreviews = true;
        store->setSettings(settings);

        WindowPreviewController::Services previewServices;
        previewServices.store = store.get();
        previewServices.running = monitor.get();
        previewServices.windows = windowSystem.get();
        previewServices.capture = capture.get();
        previewServices.clock = &clock;
        previewServices.screens = &screens;
        previews = std::make_unique<WindowPreviewController>(previewServices);
        ready = capture->isAvailable() && monitor->regularAppPaths().contains(appPath());
    }

    QString appPath() const { return catalog.pathOf(QStringLiteral("bench.desktop")); }

    test::XvfbServer server;
    std::unique_ptr<test::XTestClient> client;
    QList<std::uint32_t> windows;
    std::unique_ptr<platform::XcbWindowSystem> windowSystem;
    std::unique_ptr<platform::XcbWindowCapture> capture;
    test::FakeAppCatalog catalog;
    test::FakeProcessTable processes;
    LaunchAnimator animator{clock, [] { return true; }};
    std::unique_ptr<RunningAppsMonitor> monitor;
    bench::OneScreen screens;
    std::unique_ptr<WindowPreviewController> previews;
    bool ready = false;
};

// Kept to the end of the process: its panel must not outlive the application object.
Bench& bench()
{
    static Bench* instance = new Bench;
    return *instance;
}

void BM_CaptureAndScaleOneWindow(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no private X server");
        return;
    }
    QObject context;
    const QSize picture = WindowPreviewController::captureSize(windowSize);
    for (auto _ : state) {
        std::optional<QList<QImage>> images;
        b.capture->capture({{b.windows.first(), picture}}, &context,
                           [&](const QList<QImage>& result) { images = result; });
        if (!spinUntil([&] { return images.has_value(); }) || images->value(0).size() != picture) {
            state.SkipWithError("no picture");
            break;
        }
    }
}
BENCHMARK(BM_CaptureAndScaleOneWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the end of the rest delay to the panel on screen with six pictures; the panel shows
// within the delay plus one frame when this stays under 16.7 ms.
void BM_ShowPanelOfSixWindows(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no private X server");
        return;
    }
    const QRect tile(900, 1000, 60, 60);
    for (auto _ : state) {
        state.PauseTiming();
        b.previews->hide();
        b.previews->hover(b.appPath(), tile);
        b.clock.advance(WindowPreviewController::showDelayMs - 1);
        state.ResumeTiming();
        b.clock.advance(1);
        if (!spinUntil([&] { return b.previews->isVisible(); }) ||
            b.previews->thumbs().size() != windowCount) {
            state.SkipWithError("the panel did not show six windows");
            break;
        }
    }
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_ShowPanelOfSixWindows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
