// Whether the dock can start on this session's display, decided before Qt would abort.
#include "platform/linux/x11/X11Session.h"

#include <gtest/gtest.h>

namespace orvik::platform {
namespace {

TEST(X11SessionTest, NeedsAnX11DisplayThatAnswersAndAsksForItUnderWayland)
{
    const struct {
        const char* name;
        // The second string is the display that canOpen is given, as the ":0" and ":99" cases
        // show.
        X11Session::Environment environment;
        bool usable;
        // This is false where xcb or offscreen is asked for by name, and wherever the session is
        // not usable.
        bool forceXcb;
        const char* problem;
    } cases[] = {
        {"X11 session", {"", ":0", "", "x11"}, true, true, ""},
        {"xcb asked for", {"xcb", ":0", "", ""}, true, false, ""},
        {"Wayland with XWayland", {"", ":0", "wayland-0", "wayland"}, true, true, ""},
        {"Wayland asked for by name", {"wayland", ":0", "wayland-0", "wayland"}, true, true, ""},
        {"a list of platforms", {"wayland;xcb", ":0", "wayland-0", ""}, true, true, ""},
        {"Wayland without XWayland",
         {"", "", "wayland-0", "wayland"},
         false,
         false,
         "Wayland session has no XWayland"},
        {"no display at all", {"", "", "", "tty"}, false, false, "no X11 display (DISPLAY is not set)"},
        {"a display that does not answer",
         {"", ":99", "", ""},
         false,
         false,
         "cannot open the X11 display \":99\""},
        {"offscreen asked for", {"offscreen", "", "", ""}, true, false, ""},
    };
    // Only ":0" opens, so ":99" stands for a display that does not answer.
    const auto canOpen = [](const QByteArray& display) { return display == ":0"; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const X11Session session = X11Session::check(c.environment, canOpen);
        EXPECT_EQ(session.usable, c.usable);
        EXPECT_EQ(session.forceXcb, c.forceXcb);
        // Every string contains the empty string, so for usable cases only the next check says
        // anything about the problem.
        EXPECT_TRUE(session.problem.contains(QLatin1String(c.problem))) << session.problem.toStdString();
        EXPECT_EQ(session.problem.isEmpty(), c.usable);
        // The problem text must fit on one line.
        EXPECT_FALSE(session.problem.contains(QLatin1Char('\n')));
    }
}

// A server that resets as its last client leaves closes the connections it took meanwhile: a
// display tried in that moment answers at a later try.
TEST(X11SessionTest, TriesADisplayAgainBeforeSayingItCannotBeOpened)
{
    const struct {
        const char* name;
        // Attempts count from 1, so 0 never matches.
        int answersAtAttempt; // 0: never
        bool usable;
        int attempts;
    } cases[] = {
        {"answers at once", 1, true, 1},
        {"answers after a reset", 3, true, 3},
        {"answers at the last try", X11Session::openAttempts, true, X11Session::openAttempts},
        {"never answers", 0, false, X11Session::openAttempts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        const X11Session session = X11Session::check({"", ":0", "", "x11"}, [&](const QByteArray&) {
            ++attempts;
            // The opener answers on that one attempt only. Any later attempt would fail again, so
            // the attempt count shows that the check stops at its first success.
            return attempts == c.answersAtAttempt;
        });
        EXPECT_EQ(session.usable, c.usable);
        // A display that never answers is tried exactly openAttempts times, no more.
        EXPECT_EQ(attempts, c.attempts);
    }
}

} // namespace
} // namespace orvik::platform
