// The loading bar as drawn: its frame, wider than one blit and so drawn in
// pieces, shows no line or step where they meet, at every shape; and its fill
// grows from the left end, as progress reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/register.h"
#include "support/menu_launch.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/sdl/sdl_app.h"

namespace {

struct Shape {
    int w, h;
};

std::string pngPath() {
    return (std::filesystem::temp_directory_path() / ("th-bar-" + std::to_string(::getpid()) + ".png")).string();
}

TEST(LoadingBar, TheFrameIsOneStraightBandWhereItsPiecesMeet) {
    th::Registry reg;
    registerGame(reg);
    std::string png = pngPath();
    for (Shape s : {Shape{1280, 720}, Shape{1920, 1080}, Shape{2400, 1080}, Shape{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        th::Harness h(reg, menutest::freshMenu(s.w, s.h));
        h.engine().find("LoadingBg").setActive(true);  // the bar still empty: only its frame
        h.frames(1);
        th::sdl::Screenshots shots(th::defaultAssetsDir(), s.w, s.h);
        ASSERT_TRUE(shots.ok()) << shots.error();
        ASSERT_TRUE(shots.write(h.engine(), png)) << shots.error();
        const std::vector<unsigned char>& px = shots.pixels();
        auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(s.w) + size_t(x)) * 4]; };
        // The frame's rows (its outline and its cream inside, 0.62 units high
        // at y -1.6), across the middle fifth of the screen, where the
        // pieces meet: every column must match the first one.
        const th::Camera& cam = h.engine().input().camera();
        float ppu = float(s.h) / cam.viewHeight();
        int top = int(float(s.h) / 2 + (1.6f - 0.31f) * ppu) - 2, bottom = int(float(s.h) / 2 + (1.6f + 0.31f) * ppu) + 2;
        int x0 = s.w * 2 / 5, x1 = s.w * 3 / 5;
        int worst = 0, worstX = -1;
        for (int x = x0 + 1; x <= x1; ++x)
            for (int y = top; y <= bottom; ++y)
                for (int k = 0; k < 3; ++k) {
                    int d = std::abs(int(at(x, y)[k]) - int(at(x0, y)[k]));
                    if (d > worst) worst = d, worstX = x;
                }
        EXPECT_LE(worst, 12) << "a column unlike its neighbours at x = " << worstX;
    }
    std::filesystem::remove(png);
}

TEST(LoadingBar, TheFillGrowsFromTheLeftEnd) {
    th::Registry reg;
    registerGame(reg);
    th::Harness h(reg, menutest::freshMenu());
    h.engine().find("LoadingBg").setActive(true);
    th::Obj bar = h.engine().find("FillingBar");
    th::sdl::Screenshots shots(th::defaultAssetsDir(), 1280, 720);
    ASSERT_TRUE(shots.ok()) << shots.error();
    std::string png = pngPath();
    auto green = [&](float worldX) {
        int x = int(640 + worldX * 720 / 6.4f), y = int(360 + 1.6f * 720 / 6.4f);
        const unsigned char* p = &shots.pixels()[(size_t(y) * 1280 + size_t(x)) * 4];
        return p[1] > p[0] + 40 && p[1] > p[2] + 40;
    };
    for (float width : {1.0f, 4.0f, 9.6f}) {
        SCOPED_TRACE(width);
        bar.sprite().setSize({width, 0.44f});
        h.frames(1);
        ASSERT_TRUE(shots.write(h.engine(), png)) << shots.error();
        EXPECT_TRUE(green(-4.7f)) << "the left end fills first";
        EXPECT_TRUE(green(-4.8f + width - 0.1f));
        if (width < 9.6f) {
            EXPECT_FALSE(green(-4.8f + width + 0.1f));
        }
    }
    std::filesystem::remove(png);
}

}  // namespace
