/*
 * Checks DockScreens::freeArea, which takes one display's rectangle and the bands other programs
 * keep along the X screen's edges, and returns what is left of that display. Each case pairs a
 * display, its bands and the expected rectangle. The loop names any case that fails.
 */
#include "dock/panel/DockScreens.h"

#include <gtest/gtest.h>

using namespace orvik;
using Band = platform::WorkArea::Reservation;

TEST(DockScreens, EachDisplayIsCutByTheBandsThatReachIntoIt)
{
    // Two displays side by side on a 3200 x 1080 X screen, the second 1280 x 1024 at the top.
    const QRect first(0, 0, 1920, 1080);
    // Worked case: an 80-high bottom band from y = 1000 over x 1920..3199 leaves this display y
    // 0..999, that is QRect(1920, 0, 1280, 1000).
    const QRect second(1920, 0, 1280, 1024);
    const struct {
        const char* name;
        QRect display;
        QList<Band> bands;
        QRect expected;
    } cases[] = {
        {"nothing kept", first, {}, first},
        {"a bottom taskbar across the screen",
         first,
         {{Qt::BottomEdge, QRect(0, 1054, 3200, 26)}},
         QRect(0, 0, 1920, 1054)},
        // A band kept along the X screen's bottom edge does not reach a shorter display.
        {"the same taskbar and the shorter display",
         second,
         {{Qt::BottomEdge, QRect(0, 1054, 3200, 26)}},
         second},
        {"a panel on the other display only", first, {{Qt::BottomEdge, QRect(1920, 1000, 1280, 24)}}, first},
        {"a panel on this display only",
         second,
         {{Qt::BottomEdge, QRect(1920, 1000, 1280, 80)}},
         QRect(1920, 0, 1280, 1000)},
        {"a left bar and a top bar",
         first,
         {{Qt::LeftEdge, QRect(0, 0, 48, 1080)}, {Qt::TopEdge, QRect(0, 0, 3200, 30)}},
         QRect(48, 30, 1872, 1050)},
        {"a right panel along part of the edge",
         second,
         {{Qt::RightEdge, QRect(3136, 200, 64, 300)}},
         QRect(1920, 0, 1216, 1024)},
        {"the deeper of two bottom panels",
         first,
         {{Qt::BottomEdge, QRect(0, 1054, 1920, 26)}, {Qt::BottomEdge, QRect(600, 1000, 700, 80)}},
         QRect(0, 0, 1920, 1000)},
        {"bands that leave nothing", first, {{Qt::BottomEdge, QRect(0, 0, 1920, 1080)}}, first},
    };
    // Of two bottom bands the deeper one decides, so the top at y = 1000 beats 1054. A band
    // covering the whole display is expected to give back the whole display, not an empty
    // rectangle.
    for (const auto& c : cases)
        EXPECT_EQ(DockScreens::freeArea(c.display, c.bands), c.expected) << c.name;
}
