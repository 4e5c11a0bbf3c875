/*
 * Runs XcbWindowSystem against a live X server and window manager, creating windows with
 * XTestClient and checking what the window system lists and signals. Updates reach XcbWindowSystem
 * asynchronously, so each test polls its windows() table with waitUntil rather than reading it
 * once. The tests cover the fields read from client properties, signals as windows come, change
 * and go, activation and closing through the window manager, and a client list naming a window
 * that does not exist. They also cover a list rewritten faster than it is read, and malformed
 * properties.
 */
#include "QtGTestPrinters.h"
#include "XTestClient.h"

#include "platform/linux/x11/XcbWindowSystem.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using orvik::platform::WindowInfo;
using orvik::platform::WindowType;
using orvik::platform::XcbWindowSystem;
using orvik::test::waitUntil;
using orvik::test::XTestClient;

namespace {

// Each test gets a fresh client connection and a fresh window system.
class XcbWindowSystemIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(client.waitForWindowManager());
    }

    // Scans a new windows() snapshot on each call; nullopt when the id is not listed.
    std::optional<WindowInfo> find(std::uint32_t id)
    {
        for (const WindowInfo& window : windows.windows()) {
            if (window.id == id)
                return window;
        }
        return std::nullopt;
    }
    bool listed(std::uint32_t id) { return find(id).has_value(); }

    XTestClient client;
    // Declared after client, so it is constructed after it and destroyed before it.
    XcbWindowSystem windows;
};

TEST_F(XcbWindowSystemIntegrationTest, ListsManagedWindowsWithWhatTheirClientsSay)
{
    ASSERT_TRUE(windows.isAvailable());
    // The fields, as the checks below show: instance, class, claimed pid, window type, states,
    // transient-for window, title.
    const std::uint32_t main =
        client.create({"edit", "Editor", 4321, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, "Notes"});
    // No window type, but transient for main; it must not count as normal.
    const std::uint32_t dialog = client.create({"edit", "Editor", 4321, {}, {}, main, "Save?"});
    const std::uint32_t panel = client.create(
        {"pal", "Palette", 0, "_NET_WM_WINDOW_TYPE_UTILITY", {"_NET_WM_STATE_SKIP_TASKBAR"}, 0, {}});
    // Windows appear only once the window manager has mapped them and listed them.
    ASSERT_TRUE(waitUntil([&] { return listed(main) && listed(dialog) && listed(panel); }));

    const QList<WindowInfo> all = windows.windows();
    QList<std::uint32_t> order;
    for (const WindowInfo& window : all)
        order.append(window.id);
    // Client-list order is mapping order.
    EXPECT_LT(order.indexOf(main), order.indexOf(dialog));
    EXPECT_LT(order.indexOf(dialog), order.indexOf(panel));

    const WindowInfo m = *find(main);
    EXPECT_EQ(m.wmInstance, "edit");
    EXPECT_EQ(m.wmClass, "Editor");
    // The server knows the process behind the window better than the window's own claim.
    EXPECT_EQ(m.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(m.type, WindowType::normal);
    EXPECT_EQ(m.title, "Notes");
    // A normal-type window with no skip state counts as regular.
    EXPECT_TRUE(m.countsAsRegular());

    const WindowInfo d = *find(dialog);
    EXPECT_EQ(d.transientFor, main);
    EXPECT_FALSE(d.isNormal());

    const WindowInfo p = *find(panel);
    EXPECT_EQ(p.type, WindowType::utility);
    EXPECT_TRUE(p.skipTaskbar);
    EXPECT_EQ(p.pid, QCoreApplication::applicationPid()); // even without _NET_WM_PID
    // A utility window that skips the taskbar is not regular.
    EXPECT_FALSE(p.countsAsRegular());
}

TEST_F(XcbWindowSystemIntegrationTest, ReportsWindowsComingGoingAndChangingState)
{
    // The first read, which starts listening to the windows there are.
    ASSERT_TRUE(waitUntil([&] { return !windows.isReading(); }));
    // The spy starts only after the first read has finished, so that read's signals are not
    // counted.
    QSignalSpy changed(&windows, &XcbWindowSystem::windowsChanged);

    const std::uint32_t id = client.create({"one", "One", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    // Both conditions are needed: a signal alone may come from something else, and the window must
    // actually be listed.
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0 && listed(id); }));

    // Iconifying sets _NET_WM_STATE_HIDDEN on a window we already listen to.
    changed.clear();
    windows.minimizeWindow(id);
    // find(id) is tested before it is dereferenced, since the window may drop out of the list
    // between calls.
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0 && find(id) && find(id)->hidden; }));

    // Cleared so that only signals caused by the destroy count.
    changed.clear();
    client.destroy(id);
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0 && !listed(id); }));
}

TEST_F(XcbWindowSystemIntegrationTest, ActivatesAndClosesThroughTheWindowManager)
{
    QSignalSpy active(&windows, &XcbWindowSystem::activeWindowChanged);
    const std::uint32_t first = client.create({"a", "A", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    const std::uint32_t second = client.create({"b", "B", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    ASSERT_TRUE(waitUntil([&] { return listed(first) && listed(second); }));

    windows.activateWindow(first);
    // activeWindow() must name the requested window once the window manager has acted.
    ASSERT_TRUE(waitUntil([&] { return windows.activeWindow() == first; }));
    EXPECT_TRUE(waitUntil([&] { return active.count() > 0; }));
    // value() returns 0 on an empty list instead of reading out of range. The activated window
    // must end up last in the stacking order.
    EXPECT_TRUE(waitUntil(
        [&] { return windows.stackingOrder().value(windows.stackingOrder().size() - 1) == first; }));

    windows.closeWindow(second);
    // The close reaches the client as a delete request, which the client records; the other window
    // must get none.
    EXPECT_TRUE(waitUntil([&] { return client.deleteRequests().contains(second); }));
    EXPECT_FALSE(client.deleteRequests().contains(first));
}

TEST_F(XcbWindowSystemIntegrationTest, LeavesOutWindowsThatVanishedMidRead)
{
    // A client list naming a window that does not exist (a window manager lagging behind), in an
    // order of its own so that the table read from it is told from the one before.
    XTestClient bare;
    const std::uint32_t first = client.create({"r", "R", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    const std::uint32_t second = client.create({"s", "S", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    ASSERT_TRUE(waitUntil([&] { return listed(first) && listed(second) && !windows.isReading(); }));
    QList<std::uint32_t> ids;
    // prepend reverses the table, so the list written below differs in order from the one read
    // before.
    for (const WindowInfo& window : windows.windows())
        ids.prepend(window.id);
    // Openbox rewrites the list on its next change; none comes.
    bare.setRootWindowList("_NET_CLIENT_LIST", QList<std::uint32_t>{0x3fffff0} + ids);
    QList<std::uint32_t> read;
    // The bogus id leads the written list, so a table of the same size starting with ids' first
    // entry shows the new list was read without it.
    ASSERT_TRUE(waitUntil([&] {
        read.clear();
        for (const WindowInfo& window : windows.windows())
            read.append(window.id);
        return read.size() == ids.size() && read.constFirst() == ids.constFirst() && !windows.isReading();
    })) << read.size()
        << " windows listed of " << ids.size();
    // The whole reversed order is expected, minus the window that does not exist.
    EXPECT_EQ(read, ids);
}

// A read starts on every change heard of, and the table is the last one read whole: with the
// list rewritten faster than it can be read, the table ends as the list ends and stays so.
TEST_F(XcbWindowSystemIntegrationTest, EndsWithTheLastListWhateverReadsWereUnderWay)
{
    QList<std::uint32_t> managed;
    for (int i = 0; i < 12; ++i)
        managed << client.create({"m", "M", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(managed.begin(), managed.end(), [&](std::uint32_t id) { return listed(id); }) &&
               !windows.isReading();
    }));
    const auto tableIds = [&] {
        QList<std::uint32_t> ids;
        for (const WindowInfo& window : windows.windows())
            ids.append(window.id);
        return ids;
    };
    // Openbox rewrites the list only on changes of its own, and none come.
    XTestClient pager;
    for (int i = 0; i < 60; ++i) {
        // Each round writes a suffix of the managed windows; for example, i = 5 writes the last 7.
        // The 60 rounds cycle five times through the 12 suffixes.
        pager.setRootWindowList("_NET_CLIENT_LIST", managed.mid(i % managed.size()));
        pager.flush();
        // Processing events in the loop lets the window system hear each change and start reads
        // while the rewrites continue.
        QCoreApplication::processEvents();
    }
    // The fourth and fifth windows: a list unlike any suffix written before.
    const QList<std::uint32_t> last = managed.mid(3, 2);
    pager.setRootWindowList("_NET_CLIENT_LIST", last);
    pager.flush();
    ASSERT_TRUE(waitUntil([&] { return tableIds() == last && !windows.isReading(); })) << tableIds().size();
    // The extra 200 ms give any late read time to overwrite the table; none may.
    QTest::qWait(200);
    EXPECT_EQ(tableIds(), last);
}

// Properties are whatever other clients wrote: any type, any format, any length.
TEST_F(XcbWindowSystemIntegrationTest, ReadsCarelessPropertiesWithinBounds)
{
    // Makes size copies of byte.
    const auto repeated = [](char byte, int size) { return QByteArray(size, byte); };
    struct Case {
        const char* name;
        QByteArray property, type;
        int format;
        QByteArray bytes;
        // The condition the resulting window info must meet despite the malformed property.
        std::function<bool(const WindowInfo&)> expected;
    };
    const Case cases[] = {
        {"class without a NUL", "WM_CLASS", "STRING", 8, "lonely",
         [](const WindowInfo& w) { return w.wmInstance == "lonely" && w.wmClass.isEmpty(); }},
        {"huge class", "WM_CLASS", "STRING", 8, repeated('x', 200000),
         [](const WindowInfo& w) { return w.wmInstance.size() <= 1024 && w.wmClass.isEmpty(); }},
        {"class of 32-bit items", "WM_CLASS", "STRING", 32, repeated('y', 8),
         [](const WindowInfo& w) { return w.wmInstance.isEmpty() && w.wmClass.isEmpty(); }},
        {"type of bytes", "_NET_WM_WINDOW_TYPE", "ATOM", 8, "abc",
         [](const WindowInfo& w) { return w.type == WindowType::unset; }},
        {"type of 16-bit items", "_NET_WM_WINDOW_TYPE", "ATOM", 16, repeated('\1', 6),
         [](const WindowInfo& w) { return w.type == WindowType::unset; }},
        {"state of another type", "_NET_WM_STATE", "CARDINAL", 32, repeated('\xff', 16),
         [](const WindowInfo& w) { return !w.hidden && !w.skipTaskbar; }},
        {"transient-for of 16-bit items", "WM_TRANSIENT_FOR", "WINDOW", 16, repeated('\2', 2),
         [](const WindowInfo& w) { return w.transientFor == 0; }},
        {"huge title, not UTF-8", "_NET_WM_NAME", "UTF8_STRING", 8, repeated('\xfe', 1 << 20),
         [](const WindowInfo& w) { return w.title.size() <= 1024; }},
        {"title of 32-bit items", "_NET_WM_NAME", "UTF8_STRING", 32, repeated('z', 8),
         [](const WindowInfo& w) { return w.title.isEmpty(); }},
        {"application id of 16-bit items", "_GTK_APPLICATION_ID", "UTF8_STRING", 16, repeated('q', 4),
         [](const WindowInfo& w) { return w.gtkApplicationId.isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, so one case's property never carries into the next.
        const std::uint32_t id = client.create({"base", "Base", 0, {}, {}, 0, {}});
        client.setRaw(id, c.property, c.type, c.format, c.bytes);
        ASSERT_TRUE(waitUntil([&] { return listed(id); }));
        const WindowInfo info = *find(id);
        EXPECT_TRUE(c.expected(info));
        // The process id comes from the server whatever the properties hold.
        EXPECT_EQ(info.pid, QCoreApplication::applicationPid());
        client.destroy(id);
    }
}

} // namespace
