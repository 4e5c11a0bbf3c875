// Whether the settings window leaves nothing behind once closed: the resident size before and
// after 200 sessions of the window (opened, five pages viewed, closed), and before and after 200
// sessions in which the icon size is changed on the Appearance page as well (one step up, then
// down again in the next session), each run after 100 sessions to warm up (what the allocator
// keeps of a heap that stays flat settles over about the first hundred). It is the program's own
// window, over the shared store, icon cache, monitors and widget services, in a private home
// folder. The growth is the counter rss_growth_kB; scripts/memory-flat builds and runs this.
#include "dock/look/SliderRow.h"
#include "model/DockStore.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/frame/SettingsPage.h"
#include "settings/frame/SettingsView.h"
#include "settings/frame/SettingsWindowController.h"

#include "BenchStore.h"
#include "ResidentGrowth.h"

#include <QDir>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;
using bench::measureGrowth;
using bench::settle;

namespace {

constexpr int warmUpSessions = 100;
constexpr int measuredSessions = 200;
constexpr int pagesViewed = 5;

// Points the home and XDG folders at a private folder before any shared service reads them.
void usePrivateHome()
{
    static QTemporaryDir* const home = [] {
        auto* dir = new QTemporaryDir;
        const QDir root(dir->path());
        qputenv("HOME", root.path().toLocal8Bit());
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString path = root.filePath(QString::fromLatin1(folder).toLower());
            root.mkpath(path);
            qputenv(folder, path.toLocal8Bit());
        }
        return dir;
    }();
    Q_UNUSED(home);
}

// The program's settings window opened and closed again, as the tray's "Settings…" does.
struct SettingsSessions {
    SettingsSessions()
    {
        usePrivateHome();
        bench::application();
    }

    // Opens the window, views five pages (the next five of the eight each time), changes the
    // icon size when asked to, and closes it.
    bool session(bool changeIconSize)
    {
        controller.open();
        settle();
        SettingsView* view = controller.window();
        if (!view)
            return false;
        view->repaint();
        bool shown = true;
        for (int i = 0; i < pagesViewed; ++i) {
            m_next = (m_next + 1) % int(SettingsPages::all.size());
            view->setPage(SettingsPages::all[size_t(m_next)]);
            settle();
            view->repaint();
            shown = shown && view->pageContent();
        }
        if (changeIconSize)
            shown = changeIconSizeOn(*view) && shown;
        controller.close();
        settle();
        return shown && !controller.isOpen();
    }

    // Moves the Appearance page's icon-size slider by one step, up and down in turn, as a drag
    // does: the sizes drawn repeat, so that what the caches of sizes hold is warm after the
    // warm-up.
    bool changeIconSizeOn(SettingsView& view)
    {
        view.setPage(SettingsPage::appearance);
        settle();
        auto* row = view.pageContent()->findChild<SliderRow*>(QStringLiteral("AppearancePage.Icon size"));
        if (!row)
            return false;
        const double before = DockStore::shared().settings().iconSize;
        QSlider* slider = row->slider();
        m_up = !m_up;
        slider->setValue(m_up ? slider->value() + 1 : slider->value() - 1);
        settle();
        view.repaint();
        return DockStore::shared().settings().iconSize != before;
    }

    SettingsWindowController controller{[] { return SettingsContext::system(); }};

private:
    int m_next = 0;
    bool m_up = false;
};

void BM_SettingsSessions(benchmark::State& state, bool changeIconSize)
{
    SettingsSessions sessions;
    measureGrowth(state, warmUpSessions, [&] { return sessions.session(changeIconSize); });
}
BENCHMARK_CAPTURE(BM_SettingsSessions, viewingPages, false)
    ->Iterations(measuredSessions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettingsSessions, changingASetting, true)
    ->Iterations(measuredSessions)
    ->Unit(benchmark::kMillisecond);

} // namespace
