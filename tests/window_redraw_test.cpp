// Drawing only what changed, from art scaled once to its size on screen,
// against drawing every frame whole: the same pixels in every frame of every
// scene as the autoplay player plays it.
#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/player.h"
#include "support/menu_launch.h"
#include "platform/harness/harness.h"
#include "platform/render/scene_draw.h"
#include "platform/sdl/sdl_app.h"

namespace {

struct Size {
    int w, h;
};

// Plays `frames` frames of the scene and compares the two drawings after each;
// with `changeTo`, that scene follows a third of the way in, under its fade.
void playAndCompare(int scene, Size size, int frames, int changeTo = -1) {
    SCOPED_TRACE("scene " + std::to_string(scene) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
    th::Registry reg;
    registerGame(reg);
    th::Harness::Options o;
    o.scene = scene;
    th::Harness h(reg, o);
    th::sdl::Screenshots smart(th::defaultAssetsDir(), size.w, size.h), whole(th::defaultAssetsDir(), size.w, size.h);
    ASSERT_TRUE(smart.ok() && whole.ok()) << smart.error();
    whole.setFullRedraw(true);
    autoplay::Player player(h.engine());
    long all = long(size.w) * size.h, drawn = 0;
    int partial = 0;
    int faded = 0;
    for (int f = 0; f < frames; ++f) {
        if (f == frames / 3 && changeTo >= 0) h.engine().loadScene(changeTo);
        player.beforeFrame();
        h.frames(1);
        ASSERT_TRUE(smart.draw(h.engine()));
        ASSERT_TRUE(whole.draw(h.engine()));
        const auto &a = smart.pixels(), &b = whole.pixels();
        if (h.engine().fade() > 0) ++faded;
        if (h.engine().fade() == 1) {
            // The change's first picture is the new scene's backdrop colour alone (the bars stay).
            th::Color c = h.engine().backdrop();
            auto byte = [](float v) { return (unsigned char)std::lround(v * 255); };
            th::render::Viewport v = th::render::fitViewport(size.w, size.h);
            for (int y = v.y; y < v.y + v.h; ++y)
                for (int x = v.x; x < v.x + v.w; ++x) {
                    size_t i = (size_t(y) * size_t(size.w) + size_t(x)) * 4;
                    ASSERT_TRUE(a[i] == byte(c.r) && a[i + 1] == byte(c.g) && a[i + 2] == byte(c.b))
                        << "frame " << f << ": pixel (" << x << ", " << y << ") is not the fade's colour";
                }
        }
        ASSERT_EQ(a.size(), b.size());
        if (a != b) {
            size_t i = 0;
            while (a[i] == b[i]) ++i;
            int px = int(i / 4);
            FAIL() << "frame " << f << " (game time " << h.engine().time() << " s) differs first at pixel ("
                   << px % size.w << ", " << px / size.w << ")";
        }
        drawn += smart.pixelsDrawn();
        partial += smart.pixelsDrawn() < all;
    }
    // Most frames redraw only part of the picture, and on the whole far less
    // than every pixel of every frame.
    EXPECT_GT(partial, frames / 2);
    EXPECT_LT(drawn, all * frames / 2);
    if (changeTo >= 0) {
        EXPECT_EQ(h.engine().sceneIndex(), changeTo);
        EXPECT_GE(faded, int(th::Engine::kFadeSeconds * 60) - 1) << "the change was seen fading";
    }
}

#ifdef TH_SANITIZED
constexpr int kFrames = 120;
#else
constexpr int kFrames = 720;
#endif

TEST(Redraw, EveryFrameOfEveryScenePlayedMatchesDrawingItWhole) {
    for (int scene = 0; scene <= 7; ++scene) playAndCompare(scene, {854, 480}, kFrames);
}

// A change of scene: the fade over the whole view, frame by frame as it clears.
TEST(Redraw, AChangeOfSceneFadingMatchesToo) {
    playAndCompare(1, {854, 480}, 180, 2);
    playAndCompare(6, {1500, 1400}, 90, 7);
}

// Bars above and below, and a size at which art is scaled up.
TEST(Redraw, ALetterboxedViewMatchesToo) {
    playAndCompare(1, {1500, 1400}, kFrames / 2);
    playAndCompare(6, {1500, 1400}, kFrames / 2);
}

}  // namespace
