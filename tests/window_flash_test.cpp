// Nothing flashes more than three times a second, read from the pixels: the
// whole game played by the autoplay player from the menu through every scene
// and home again (then the play-time break), with calm motion off (and a
// switch's ring out) and on, every frame drawn by the offscreen software
// painter the screenshots use, at a small size.
//
// The rule read from those frames:
// - A frame's relative luminance is taken pixel by pixel (sRGB decoded to
//   linear light; 0.2126 R + 0.7152 G + 0.0722 B) and averaged over each cell
//   of a grid: cells a quarter of the screen's width and height (at a child's
//   viewing distance about a quarter of a 10-degree field), laid every eighth
//   of the screen so that a patch across two cells' border is seen mostly by
//   a third. The average reads the area: a patch much smaller than a cell
//   moves it too little to count, however bright.
// - In a cell, a change is a move of the average by at least 0.1 from the
//   brightest (or darkest) it has been since the last change, the other way
//   from that one, with the darker of the two under 0.80. A flash is a pair of
//   such opposing changes.
// - Red: the same over each cell's average of (R - G - B) x 320 on the
//   saturated red pixels (R / (R + G + B) >= 0.8, in linear light; 0 on every
//   other pixel), a change being a move of more than 20.
// - Over every 1 s of game time, more than six changes (more than three
//   flashes) in any one cell fails.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/player.h"
#include "corner/grownups.h"
#include "corner/settings.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/sdl/sdl_app.h"
#include "players/moves.h"
#include "shared/build_index.h"
#include "support/game_test.h"

namespace {

constexpr int kW = 160, kH = 90;  // the frames' size: 16:9, no bars
constexpr int kBlocks = 8;        // the grid's step: an eighth of each side
constexpr int kCells = kBlocks - 1;  // cells two steps wide, one step apart
constexpr size_t kMostChanges = 6;   // in any one second: three flashes
#ifdef TH_SANITIZED
// Under the sanitizers the whole game is read at 20 frames a second: the
// changes of a 10 Hz blink are all still seen, and the drawing takes a third.
constexpr int kStep = 3;
#else
constexpr int kStep = 1;
#endif

// One cell's value over time, and its changes.
class Changes {
public:
    Changes(double least, double darkerUnder) : least_(least), darkerUnder_(darkerUnder) {}
    // The value in the frame at game time t; the most changes seen in a second.
    void see(double v, double t) {
        if (!started_) started_ = true, hi_ = lo_ = v;
        hi_ = std::max(hi_, v);
        lo_ = std::min(lo_, v);
        if (dir_ != -1 && hi_ - v >= least_ && v < darkerUnder_) change(-1, v, t);
        else if (dir_ != 1 && v - lo_ >= least_ && lo_ < darkerUnder_) change(1, v, t);
    }
    size_t most() const { return most_; }
    double mostAt() const { return mostAt_; }

private:
    void change(int dir, double v, double t) {
        dir_ = dir;
        hi_ = lo_ = v;
        at_.push_back(t);
        while (t - at_.front() > 1 - 1e-6) at_.pop_front();
        if (at_.size() > most_) most_ = at_.size(), mostAt_ = t;
    }
    double least_, darkerUnder_;
    bool started_ = false;
    int dir_ = 0;  // the last change's way: -1 darker, 1 lighter
    double hi_ = 0, lo_ = 0;
    std::deque<double> at_;  // the changes of the last second
    size_t most_ = 0;
    double mostAt_ = 0;
};

// Every cell's luminance and red, fed frame by frame.
class FlashMeter {
public:
    FlashMeter() {
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            linear_[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (int i = 0; i < kCells * kCells; ++i) {
            light_.emplace_back(0.1, 0.8);
            red_.emplace_back(20.0 + 1e-9, 1e9);
        }
    }

    void frame(const std::vector<unsigned char>& rgba, int w, int h, double t) {
        // Sums over each block of the grid (a block: an eighth of each side).
        std::array<double, kBlocks * kBlocks> light{}, red{}, pixels{};
        const float* lin = linear_.data();
        for (int by = 0; by < kBlocks; ++by)
            for (int y = by * h / kBlocks; y < (by + 1) * h / kBlocks; ++y) {
                const unsigned char* row = rgba.data() + size_t(y) * size_t(w) * 4;
                for (int bx = 0; bx < kBlocks; ++bx) {
                    int x0 = bx * w / kBlocks, x1 = (bx + 1) * w / kBlocks;
                    float l = 0, rd = 0;
                    for (const unsigned char* p = row + x0 * 4; p < row + x1 * 4; p += 4) {
                        float r = lin[p[0]], g = lin[p[1]], b = lin[p[2]];
                        l += 0.2126f * r + 0.7152f * g + 0.0722f * b;
                        if (r >= 4 * (g + b)) rd += r - g - b;  // R / (R + G + B) >= 0.8
                    }
                    light[by * kBlocks + bx] += l;
                    red[by * kBlocks + bx] += rd * 320;
                    pixels[by * kBlocks + bx] += x1 - x0;
                }
            }
        for (int cy = 0; cy < kCells; ++cy)
            for (int cx = 0; cx < kCells; ++cx) {
                int i = cy * kBlocks + cx;
                auto mean = [&](const auto& a) {
                    double n = pixels[i] + pixels[i + 1] + pixels[i + kBlocks] + pixels[i + kBlocks + 1];
                    return (a[i] + a[i + 1] + a[i + kBlocks] + a[i + kBlocks + 1]) / n;
                };
                light_[cy * kCells + cx].see(mean(light), t);
                red_[cy * kCells + cx].see(mean(red), t);
            }
    }

    struct Worst {
        size_t changes = 0;
        double at = 0;
        std::string where;
    };
    Worst worst() const {
        Worst w;
        auto look = [&](const std::vector<Changes>& cells, const char* kind) {
            for (int i = 0; i < kCells * kCells; ++i)
                if (cells[i].most() > w.changes) {
                    w.changes = cells[i].most();
                    w.at = cells[i].mostAt();
                    std::ostringstream s;
                    s << kind << " in the cell from (" << (i % kCells) * kW / kBlocks << ", "
                      << (i / kCells) * kH / kBlocks << ") of " << kW << "x" << kH;
                    w.where = s.str();
                }
        };
        look(light_, "light");
        look(red_, "red");
        return w;
    }

private:
    std::array<float, 256> linear_{};
    std::vector<Changes> light_, red_;
};

class ScreenFlashes : public support::GameTest {
protected:
    th::sdl::Screenshots shots{th::defaultAssetsDir(), kW, kH};
    FlashMeter meter;
    std::vector<std::pair<double, int>> loaded;  // when each scene came, for the report
    uint64_t seenLoads = 0, framesRun = 0;
    int celebrations = 0;  // waited at

    void SetUp() override { ASSERT_TRUE(shots.ok()) << shots.error(); }

    // Steps one frame and reads its picture (in the chain, one frame in kStep).
    void frame(int step = 1) {
        h->frames(1);
        if (e().loadCount() != seenLoads) seenLoads = e().loadCount(), loaded.push_back({e().time(), e().sceneIndex()});
        if (++framesRun % step != 0) return;
        ASSERT_TRUE(shots.draw(e()));
        meter.frame(shots.pixels(), kW, kH, e().time());
    }

    // The scene on screen at game time t.
    int sceneAt(double t) const {
        int scene = 0;
        for (auto& [at, index] : loaded)
            if (at <= t) scene = index;
        return scene;
    }

    // The chain home, as the autoplayer plays it; at each celebration it
    // waits a few seconds before pressing on, so that the celebration and
    // its hints play out on screen as a child who looks first sees them.
    void playHome() {
        autoplay::setClosing(autoplay::Closing::Home);
        autoplay::Player player(e());
        uint64_t lingered = ~uint64_t(0);  // the load last waited in
        for (int target : {1, 2, 3, 4, 5, 6, 7, 0}) {
            uint64_t loads = e().loadCount();
            double until = e().time() + 400;
            while (!(e().loadCount() != loads && e().sceneIndex() == target)) {
                ASSERT_LT(e().time(), until) << "stuck in scene " << e().sceneIndex();
                bool celebrating = players::clickable(e(), "next") || players::clickable(e(), "home");
                if (celebrating && lingered != e().loadCount() && !e().input().held()) {
                    lingered = e().loadCount();
                    ++celebrations;
                    for (int f = 0; f < 4 * 60; ++f) ASSERT_NO_FATAL_FAILURE(frame(kStep));
                }
                player.beforeFrame();
                ASSERT_NO_FATAL_FAILURE(frame(kStep));
            }
        }
        autoplay::setClosing(autoplay::Closing::Replay);
    }
};

// Frames of one colour with a patch of another, `hz` times a second in turn.
struct Blink {
    const char* what;
    std::array<unsigned char, 3> base, patch;
    int patchW, patchH;  // pixels, from the top-left corner
    double hz;
    size_t least, most;  // the changes a second the meter must read
};

TEST(FlashMeter, ReadsBrightnessRedAndArea) {
    const unsigned char k0 = 0, k1 = 255;
    const Blink cases[] = {
        {"the whole screen, black and white at 10 Hz", {k0, k0, k0}, {k1, k1, k1}, kW, kH, 10, 19, 20},
        {"the whole screen at 3 Hz: at the limit", {k0, k0, k0}, {k1, k1, k1}, kW, kH, 3, 6, 6},
        {"a cell's worth, dark grey and mid grey at 10 Hz", {30, 30, 30}, {150, 150, 150}, kW / 4, kH / 4, 10, 19, 20},
        {"light greys, the darker over 0.80", {235, 235, 235}, {k1, k1, k1}, kW, kH, 10, 0, 0},
        {"a sixteenth of a cell, however bright", {k0, k0, k0}, {k1, k1, k1}, kW / 16, kH / 16, 10, 0, 0},
        // Saturated red against a grey of the same luminance: only the red rule sees it.
        {"red and grey at 10 Hz", {127, 127, 127}, {k1, k0, k0}, kW, kH, 10, 19, 20},
        {"red and grey at 2 Hz", {127, 127, 127}, {k1, k0, k0}, kW, kH, 2, 4, 4},
        {"pink and grey: no saturated red", {166, 166, 166}, {k1, 128, 128}, kW, kH, 10, 0, 0},
    };
    for (const Blink& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> off(size_t(kW) * kH * 4), on;
        for (size_t i = 0; i < off.size(); i += 4) std::copy(c.base.begin(), c.base.end(), off.begin() + i);
        on = off;
        for (int y = 0; y < c.patchH; ++y)
            for (int x = 0; x < c.patchW; ++x)
                std::copy(c.patch.begin(), c.patch.end(), on.begin() + (size_t(y) * kW + x) * 4);
        FlashMeter meter;
        for (int f = 0; f < 3 * 60; ++f) {
            double t = f / 60.0;
            meter.frame(int(std::floor(t * c.hz * 2 + 1e-9)) % 2 ? on : off, kW, kH, t);
        }
        FlashMeter::Worst w = meter.worst();
        EXPECT_GE(w.changes, c.least) << w.where;
        EXPECT_LE(w.changes, c.most) << w.where;
    }
}

// Through the painter: a large sprite of a real scene shown and hidden fast
// is caught, and slowly is not.
TEST_F(ScreenFlashes, ALargeSpriteBlinkingFastIsCaught) {
    for (int every : {3, 15}) {  // frames between changes: 10 Hz, 2 Hz
        SCOPED_TRACE(std::to_string(60 / every / 2) + " Hz");
        th::Harness::Options o;
        o.scene = 1;
        start(o);
        meter = FlashMeter();
        th::Obj tank = obj("tankback");
        ASSERT_TRUE(tank);
        for (int f = 0; f < 2 * 60; ++f) {
            if (f % every == 0) tank.setActive(!tank.active());
            ASSERT_NO_FATAL_FAILURE(frame());
        }
        size_t changes = meter.worst().changes;
        if (every == 3) EXPECT_GT(changes, kMostChanges);
        else EXPECT_LE(changes, kMostChanges);
        EXPECT_GE(changes, 60u / every - 1) << "every change of the tank seen";
    }
}

TEST_F(ScreenFlashes, NothingFlashesMoreThanThreeTimesASecondFromTheMenuToHome) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calm motion" : "full motion");
        corner::Settings s;
        s.calm = calm;
        // In full motion one switch's ring is out too, moving on at its
        // fastest, as it does beside the autoplayer's finger.
        s.switches = calm ? 0 : 1;
        s.scanSeconds = corner::kMinScan;
        startWithCorner(s, nullptr);
        meter = FlashMeter();
        loaded.clear();
        celebrations = 0;
        ASSERT_NO_FATAL_FAILURE(playHome());
        // And the play-time break, which the chain never reaches.
        h->load(game::scene::kBreak);
        for (int f = 0; f < 10 * 60; ++f) ASSERT_NO_FATAL_FAILURE(frame(kStep));
        FlashMeter::Worst w = meter.worst();
        std::cout << (calm ? "calm" : "full") << ": at most " << w.changes << " changes in a second (" << w.where
                  << ", scene " << sceneAt(w.at) << ", game time " << w.at << " of " << e().time() << " s)\n";
        EXPECT_EQ(celebrations, 7) << "every scene's celebration seen, the mini game's and the closing buttons too";
        EXPECT_LE(w.changes, kMostChanges) << w.where << " at game time " << w.at << " s";
    }
}

}  // namespace
