/*
 * Walks a window up the server's window tree, one waited-for query per level, to find which child
 * of the root holds it.
 */
#include "platform/linux/x11/XcbWindowTree.h"

#include "platform/linux/x11/XcbReply.h"

namespace orvik::platform {

std::uint32_t topLevelOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root)
{
    std::uint32_t current = window;
    for (int depth = 0; depth < 8; ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        // A failed query, such as for a destroyed window, or a window without a parent, such as
        // the root itself, has no top level.
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            return 0;
        // For a client inside a frame, the second pass finds the frame's parent is the root and
        // returns the frame.
        if (tree->parent == root)
            return current;
        current = tree->parent;
    }
    return 0;
}

} // namespace orvik::platform
