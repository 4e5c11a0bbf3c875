#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QRegion>

#include <cstdint>

struct xcb_connection_t;

namespace orvik::platform {

// The windows at the top of the X window tree (the root window's children: the frames of
// managed windows, panels, menus, desktop windows) and where they lie, so the screen's parts
// that show nothing but the root window's own background are known without asking the server.
//
// Followed through the events the owner's connection gets once it selects SubstructureNotify on
// the root window. A window that appears is asked about (its class and size) without waiting;
// the answers are read when the windows are next asked for, usually long since there.
class XcbTopWindows {
public:
    XcbTopWindows(xcb_connection_t* connection, std::uint32_t root);
    ~XcbTopWindows();
    XcbTopWindows(const XcbTopWindows&) = delete;
    XcbTopWindows& operator=(const XcbTopWindows&) = delete;

    // Asks for the root's children. Call once, after SubstructureNotify is selected on the root,
    // so no change falls in between.
    void start();

    // Takes in an event of the owner's connection; true when a top window appeared, went,
    // moved or changed size.
    bool handle(const void* event);

    // Where mapped windows that draw lie on the screen (their whole rectangles, border
    // included), but for the top windows that hold one of `ignoring` (windows of the
    // caller's own, or their frames). A window manager's frame around such a window counts
    // unless it is cut to the window's shape (openbox cuts its frames so; i3 keeps its bar's
    // frame whole, and what it shows is its own black): where the window is cut away, the
    // frame shows, not what lies beneath.
    QRegion covered(const QList<std::uint32_t>& ignoring);

private:
    struct Window {
        QRect rect;
        bool mapped = false;
        // InputOutput; an InputOnly window takes clicks but shows nothing.
        bool draws = true;
        // Told by an event since the window was asked about, which the answer must not undo.
        bool rectKnown = false;
        bool mappedKnown = false;
    };
    struct Asked {
        unsigned geometry = 0;
        unsigned attributes = 0;
    };

    void ask(std::uint32_t window);
    void forget(std::uint32_t window);
    void readAnswers();
    std::uint32_t topOf(std::uint32_t window);
    // Whether the frame `top` is cut to a shape, followed from the first question on.
    bool isShaped(std::uint32_t top);

    xcb_connection_t* m_connection;
    std::uint32_t m_root;
    QHash<std::uint32_t, Window> m_windows;
    QHash<std::uint32_t, Asked> m_asked;
    // The top window that holds a window given to `covered`, as last found.
    QHash<std::uint32_t, std::uint32_t> m_topOf;
    QHash<std::uint32_t, bool> m_shaped;
    // The first event code of SHAPE, 0 without it.
    std::uint8_t m_shapeEvent = 0;
};

} // namespace orvik::platform
