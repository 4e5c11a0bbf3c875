#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

struct xcb_connection_t;

namespace orvik::test {

// A bare X11 client for tests: makes top-level windows with exactly the properties a test
// needs, on a connection of its own.
class XTestClient {
public:
    // Connects to $DISPLAY (or `display`).
    explicit XTestClient(const QByteArray& display = {});
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool isConnected() const;
    // Waits until the window manager manages new windows. Openbox announces itself before it
    // handles map requests, and a request that comes in between is lost; a probe window is
    // mapped again until it shows up in the client list. Later calls return at once.
    bool waitForWindowManager(int timeoutMs = 10000);

    struct Window {
        QByteArray instance;
        QByteArray windowClass;
        std::uint32_t pid = 0; // 0: no _NET_WM_PID
        QByteArray type;       // "_NET_WM_WINDOW_TYPE_…", empty: none
        QList<QByteArray> states;
        std::uint32_t transientFor = 0;
        QByteArray title;
    };
    // Creates and maps a window; returns its id. It accepts WM_DELETE_WINDOW.
    std::uint32_t create(const Window& window);
    void destroy(std::uint32_t window);
    void resize(std::uint32_t window, int width, int height);
    // Sets (or, with an empty list, removes) a property of atoms or a text property directly.
    void setAtoms(std::uint32_t window, const QByteArray& property, const QList<QByteArray>& atoms);
    // Sets `property` to raw data of any type and format (8, 16 or 32), as a careless or hostile
    // client might; `bytes` holds the items in the client's byte order.
    void setRaw(std::uint32_t window, const QByteArray& property, const QByteArray& type, int format,
                const QByteArray& bytes);
    // Sets `property` of `window` to 32-bit CARDINAL items (struts, a work area).
    void setCardinals(std::uint32_t window, const QByteArray& property, const QList<std::uint32_t>& values);
    // Sets a list of window ids on the root window (a client list without a window manager).
    void setRootWindowList(const QByteArray& property, const QList<std::uint32_t>& windows);
    std::uint32_t atom(const QByteArray& name);
    // Fills `window` with one colour (0xRRGGBB), now and whenever it is exposed.
    void fill(std::uint32_t window, std::uint32_t rgb);
    // Whether the X server shows `window` cut to less than its whole rectangle (SHAPE, bounding
    // kind); a window shaped to its whole rectangle is not cut.
    bool isCut(std::uint32_t window);
    // Where `window` stands on the screen (root coordinates) with its size, as the X server has
    // it now; none for a window that is gone.
    std::optional<QRect> rootGeometry(std::uint32_t window);
    // Whether `window` and every window it lies in are mapped.
    bool isViewable(std::uint32_t window);
    // The root's children that are viewable (frames, panels, bars), bottom first, with where
    // they lie, border included; and the one that holds `window`.
    QList<std::pair<std::uint32_t, QRect>> viewableTopWindows();
    std::uint32_t topWindowOf(std::uint32_t window);
    // The root's child under the pointer, which a click there reaches (0 for the root itself).
    std::uint32_t topWindowUnderPointer();
    // The 32-bit items of `property` of `window` (CARDINAL, WINDOW, ...); empty when unset.
    QList<std::uint32_t> cardinals(std::uint32_t window, const QByteArray& property);
    // Whether some client owns `selection` ("_NET_WM_CM_S0": a compositing manager runs).
    bool hasSelectionOwner(const QByteArray& selection);
    // The window that owns `selection` ("_NET_SYSTEM_TRAY_S0": the tray's), 0 for none.
    std::uint32_t selectionOwner(const QByteArray& selection);
    // Makes `window` the owner of the manager selection `selection` and announces it with a
    // MANAGER message to the root window, as a system tray does when it starts.
    void claimManagerSelection(std::uint32_t window, const QByteArray& selection);
    std::uint32_t rootWindow() const { return m_root; }
    // A pixmap of the root's depth filled with one colour (0xRRGGBB), as a desktop setter
    // leaves its background behind; freed with the connection.
    std::uint32_t createFilledPixmap(int width, int height, std::uint32_t rgb);
    // How many server resources of `type` ("PIXMAP", "PICTURE", ...) the connections of the
    // process `pid` hold, by the server's own count (X-Resource); -1 when it can't be asked.
    int resourcesOfProcess(std::uint32_t pid, const QByteArray& type);
    void flush();
    // Windows for which WM_DELETE_WINDOW arrived so far.
    QList<std::uint32_t> deleteRequests();

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    QList<std::uint32_t> readRootWindowList(const QByteArray& property);
    // Up to `maxItems` 32-bit items of `property` of `window`, of `type` (or any type).
    QList<std::uint32_t> items32(std::uint32_t window, const QByteArray& property, std::uint32_t type,
                                 std::uint32_t maxItems);

    QList<std::uint32_t> m_deleteRequests;
};

// A connection of its own to $DISPLAY (or `display`), with the root window of its screen in
// `*root` when it connected; the caller disconnects it.
xcb_connection_t* connectToDisplay(const QByteArray& display, std::uint32_t* root);
// The atom called `name` on `connection`, made if it is not there yet; 0 without an answer.
std::uint32_t internAtom(xcb_connection_t* connection, const QByteArray& name);

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace orvik::test
