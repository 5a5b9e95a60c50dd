// The window's first size when none is asked for: it fits the display it
// opens on, so that a small screen never hides the grown-ups' gear.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_app.h"

TEST(WindowSize, TheLargest16By9ThatFitsTheUsableAreaUpTo1280x720) {
    struct Case {
        int usableW, usableH, w, h;
    } cases[] = {
        {1920, 1040, 1280, 720},  // a large display: the usual size
        {1024, 740, 1024, 576},   // a 1024x768 screen less its panel: its width sets the size
        {1366, 728, 1223, 688},   // a laptop: its height less the title bar
        {800, 600, 800, 450},
        {3840, 2160, 1280, 720},
        {300, 200, 320, 180},     // no smaller than the window may be
    };
    for (auto& c : cases) {
        th::sdl::WindowSize s = th::sdl::defaultWindowSize(c.usableW, c.usableH);
        EXPECT_EQ(s.w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.h, c.h) << c.usableW << "x" << c.usableH;
        EXPECT_LE(s.w * 9, s.h * 16 + 16) << "16:9";
    }
}
