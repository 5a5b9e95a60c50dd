// The software path's pixel work and region merging, as plain functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/pixels.h"
#include "platform/sdl/regions.h"

namespace {

using th::sdl::mixPixels;

// A W x H picture of ARGB pixels, rows packed.
struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    Picture(int w_, int h_, uint32_t fill = 0) : w(w_), h(h_), px(size_t(w_ * h_), fill) {}
    uint32_t& at(int x, int y) { return px[size_t(y * w + x)]; }
    char* bytes() { return reinterpret_cast<char*>(px.data()); }
    int pitch() const { return w * 4; }
};

TEST(Pixels, MixWeighsEachChannelOnItsOwn) {
    struct Case {
        uint32_t a, b, w, want;
    } cases[] = {
        {0xff000000, 0x00ffffff, 0, 0xff000000},     // none of b
        {0x00000000, 0xff808040, 128, 0x7f404020},   // half of b, alpha too
        {0x10203040, 0x10203040, 77, 0x10203040},    // a colour mixed with itself
    };
    for (auto& c : cases) EXPECT_EQ(mixPixels(c.a, c.b, c.w), c.want) << std::hex << c.a << " " << c.b << " " << c.w;
}

TEST(Pixels, TurningTakesEachPixelBackIntoTheArt) {
    // A 2x1 art, red then blue; turned a quarter clockwise into a 1x2 box, red on top.
    Picture art(2, 1);
    art.at(0, 0) = 0xffff0000;
    art.at(1, 0) = 0xff0000ff;
    Picture out(1, 2, 0x12345678);
    const float quarter[6] = {1, 0, 0, 2, -1, 0};  // top-left corner, top edge, left edge
    th::sdl::turnArt(art.bytes(), art.pitch(), {0, 0, 2, 1}, quarter, out.bytes(), out.pitch(), 1, 2);
    EXPECT_EQ(out.at(0, 0), 0xffff0000u);
    EXPECT_EQ(out.at(0, 1), 0xff0000ffu);
    // Upright, into a box twice as wide: the pixels beyond the art stay clear.
    Picture wide(4, 1, 0x12345678);
    const float upright[6] = {0, 0, 2, 0, 0, 1};
    th::sdl::turnArt(art.bytes(), art.pitch(), {0, 0, 2, 1}, upright, wide.bytes(), wide.pitch(), 4, 1);
    EXPECT_EQ(wide.at(0, 0), 0xffff0000u);
    EXPECT_EQ(wide.at(1, 0), 0xff0000ffu);
    EXPECT_EQ(wide.at(2, 0), 0u);
    EXPECT_EQ(wide.at(3, 0), 0u);
}

TEST(Pixels, TintMultipliesTheColourAndKeepsTheAlpha) {
    Picture p(2, 1);
    p.at(0, 0) = 0xffffffff;
    p.at(1, 0) = 0x80ff8000;
    th::sdl::tint(p.bytes(), p.pitch(), 2, 1, 0x804020);
    EXPECT_EQ(p.at(0, 0), 0xff804020u);
    EXPECT_EQ(p.at(1, 0), 0x80802000u);
}

TEST(Pixels, TheSolidBandIsTheLargestRunOfWholeRowsOrColumns) {
    // 4 x 3, every pixel solid but one in the top row: the lower two rows.
    Picture rows(4, 3, 0xff112233);
    rows.at(2, 0) = 0x80112233;
    SDL_Rect r = th::sdl::solidBand(rows.bytes(), rows.pitch(), 4, 3);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(r.h, 2);
    // A see-through pixel in every row, all in the first column: the other three columns.
    Picture cols(4, 3, 0xff112233);
    for (int y = 0; y < 3; ++y) cols.at(0, y) = 0;
    r = th::sdl::solidBand(cols.bytes(), cols.pitch(), 4, 3);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 3);
    // Soft everywhere: no band.
    Picture soft(2, 2, 0x7f000000);
    EXPECT_TRUE(th::sdl::empty(th::sdl::solidBand(soft.bytes(), soft.pitch(), 2, 2)));
}

TEST(Regions, OverlapsMergeOnlyWhereTheBoxAroundBothIsNoLarger) {
    // Nearly the same rectangle twice: one box.
    std::vector<SDL_Rect> same{{0, 0, 100, 100}, {10, 10, 100, 100}};
    th::sdl::mergeOverlapping(same);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].w, 110);
    // Two clouds along a row, touching a little: the box would be mostly empty.
    std::vector<SDL_Rect> row{{0, 0, 100, 20}, {90, 15, 100, 20}};
    th::sdl::mergeOverlapping(row);
    EXPECT_EQ(row.size(), 2u);
    // Apart: two.
    std::vector<SDL_Rect> apart{{0, 0, 10, 10}, {50, 50, 10, 10}};
    th::sdl::mergeOverlapping(apart);
    EXPECT_EQ(apart.size(), 2u);
}

}  // namespace
