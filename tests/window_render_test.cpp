// The window's drawing code, through offscreen screenshots of the fixture
// scene and of small run-time objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "app/register.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/previews.h"
#include "platform/sdl/sdl_app.h"

namespace {

namespace fs = std::filesystem;
using th::Color;
using th::Vec2;

struct Rgb {
    int r, g, b;
};

const th::Registry& gameRegistry() {
    static th::Registry reg = [] {
        th::Registry r;
        registerGame(r);
        return r;
    }();
    return reg;
}

// The game's assets with the tests' own art beside its art (linked, in `dir`):
// the fixture scene's art is the tests', which the game never ships.
std::string withFixtureArt(const fs::path& dir) {
    fs::path real = th::defaultAssetsDir();
    for (auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "art") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    fs::create_directories(dir / "art");
    for (auto& e : fs::directory_iterator(real / "art")) fs::create_symlink(e.path(), dir / "art" / e.path().filename());
    fs::create_directory_symlink(fs::path(TH_TEST_FIXTURES) / "art" / "test", dir / "art" / "test");
    return dir.string();
}

class Render : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("th-render-" + std::to_string(::getpid()));
        // A run killed before it cleaned up may have left one of this name (pids come round again).
        fs::remove_all(dir);
        fs::create_directories(dir / "assets");
        th::EngineConfig cfg;
        cfg.assetsDir = withFixtureArt(dir / "assets");
        cfg.strict = true;
        engine = std::make_unique<th::Engine>(gameRegistry(), cfg);
        shots = std::make_unique<th::sdl::Screenshots>(cfg.assetsDir, W, H, TH_FIXTURE_ATLAS);
        ASSERT_TRUE(shots->ok()) << shots->error();
    }
    void TearDown() override { fs::remove_all(dir); }

    void loadFixture() {
        engine->scenes().setFile(0, std::string(TH_TEST_FIXTURES) + "/window/fixture_window.json");
        std::string err;
        ASSERT_TRUE(engine->loadSceneNow(0, &err)) << err;
    }
    void shoot(const std::string& name = "frame") {
        std::string path = (dir / (name + ".png")).string();
        ASSERT_TRUE(shots->write(*engine, path)) << shots->error();
        ASSERT_TRUE(fs::exists(path));
        ASSERT_GT(fs::file_size(path), 1000u);
    }
    Rgb at(Vec2 world) const {
        SDL_FPoint p = th::sdl::fitViewport(W, H).toScreen(world);
        return pixel(int(p.x), int(p.y));
    }
    Rgb pixel(int x, int y) const {
        const auto& px = shots->pixels();
        size_t i = (size_t(y) * W + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    th::Obj sprite(const std::string& name, const std::string& art, Vec2 pos, int order, th::Obj parent = {}) {
        th::Obj o = engine->create(name, parent);
        o.setLocalPosition({pos.x, pos.y, 0});
        th::Sprite s;
        s.art = art;
        s.order = order;
        o.data()->sprite = s;
        return o;
    }

    int logged(const std::string& text) const {
        int n = 0;
        for (auto& l : engine->log().lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<th::Engine> engine;
    std::unique_ptr<th::sdl::Screenshots> shots;
    fs::path dir;
};

// The flat fill of fixture/swatch (#4d96ff) and of the fixture's backdrop.
constexpr Rgb kSwatch{77, 150, 255};
constexpr Rgb kSky{222, 242, 255};

void expectNear(Rgb got, Rgb want, int tol = 6, const char* what = "") {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

TEST_F(Render, FixtureSceneIsDrawnWithItsArtLabelsAndBackdrop) {
    loadFixture();
    engine->frame(1.0f / 60);
    shoot("fixture");
    // Not blank: plenty of distinct colours.
    std::set<int> colours;
    const auto& px = shots->pixels();
    for (size_t i = 0; i < px.size(); i += 4 * 97) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
    EXPECT_GT(colours.size(), 40u);
    // The swatch's middle has its colour; it is drawn over the ball of a lower order.
    expectNear(at({-3.6f, -0.4f}), kSwatch, 6, "swatch middle");
    expectNear(at({-3.3f, -0.7f}), kSwatch, 6, "swatch over ball3 (order 5 over 4)");
    expectNear(at({-2.85f, -1.15f}), {255, 107, 107}, 12, "ball3 outside the swatch");
    // Empty sky shows the backdrop colour.
    expectNear(at({-2.0f, 1.6f}), kSky, 3, "backdrop");
    // The title label draws dark glyph pixels somewhere along its line.
    int dark = 0;
    for (float x = -2.5f; x < 2.5f; x += 0.02f) {
        Rgb p = at({x, 2.45f});
        dark += p.r < 120 && p.g < 120;
    }
    EXPECT_GT(dark, 10);
}

TEST_F(Render, WorldTransformOrderColourAndSize) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    // A parent turned a quarter and stretched: its child at local (1, 0) lands at
    // world (0, 2) and is drawn turned.
    th::Obj parent = engine->create("parent");
    parent.setLocalRotation(90);
    parent.setScale({2, 1, 1});
    sprite("child", "test/swatch", {1, 0}, 1, parent);
    // Same order: the one made later is on top. Colour multiplies the art.
    sprite("under", "test/swatch", {-3, 0}, 2);
    th::Obj over = sprite("over", "test/swatch", {-3, 0}, 2);
    over.sprite().color = {1, 0, 0, 1};
    // A higher order wins over creation order.
    th::Obj high = sprite("high", "test/swatch", {3, 0}, 9);
    high.sprite().color = {0, 1, 0, 1};
    sprite("low", "test/swatch", {3, 0}, 1);
    // Hidden sprites draw nothing.
    th::Obj hidden = sprite("hidden", "test/ball", {0, -2}, 5);
    hidden.sprite().color = th::kHidden;
    // A sized sprite is drawn at its set size, not its art's.
    th::Obj bar = sprite("bar", "test/swatch", {-3, -2}, 1);
    bar.sprite().setSize({2.0f, 0.2f});
    shoot();
    expectNear(at({0, 2}), kSwatch, 6, "child at its world position");
    expectNear(at({1, 0}), {255, 255, 255}, 3, "nothing at the child's local position");
    expectNear(at({-3, 0}), {77, 0, 0}, 6, "later sprite of equal order on top, tinted red");
    expectNear(at({3, 0}), {0, 150, 0}, 6, "higher order on top");
    expectNear(at({0, -2}), {255, 255, 255}, 3, "hidden sprite");
    expectNear(at({-3.8f, -2}), kSwatch, 8, "sized sprite near its left end");
    expectNear(at({-4.1f, -2}), {255, 255, 255}, 3, "sized sprite ends at its width");
    expectNear(at({-3, -1.8f}), {255, 255, 255}, 3, "sized sprite ends at its height");
}

TEST_F(Render, MaterialOffsetScrollsTheTextureAndWraps) {
    loadFixture();
    auto sample = [&](float offset) {
        engine->setMaterialOffset("fixture_water", {offset, 0});
        shoot();
        std::vector<int> line;
        for (float x = 1.5f; x < 5.3f; x += 0.05f) {
            Rgb p = at({x, -2.6f});
            line.push_back(p.r << 16 | p.g << 8 | p.b);
        }
        return line;
    };
    auto still = sample(0);
    EXPECT_NE(sample(0.37f), still);
    EXPECT_EQ(sample(1.0f), still);
    EXPECT_EQ(sample(-2.0f), still);
}

TEST_F(Render, ParticlesShowWhilePlayingAndNotAfter) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    th::Obj burst = engine->create("f1111");
    th::Particles p;
    p.preset = "confetti";
    p.duration = 2;
    burst.data()->particles = p;
    auto busy = [&] {
        shoot();
        int n = 0;
        const auto& px = shots->pixels();
        for (size_t i = 0; i < px.size(); i += 4)
            n += !(px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255);
        return n;
    };
    EXPECT_EQ(busy(), 0) << "never played";
    burst.playParticles();
    for (int i = 0; i < 20; ++i) engine->frame(1.0f / 60);
    EXPECT_GT(busy(), 2000) << "a confetti burst";
    for (int i = 0; i < 200; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(busy(), 0) << "the burst is over";

    // A stream runs until stopped, and its last drops fall out after the stop.
    th::Obj tap = engine->create("tap");
    th::Particles s;
    s.preset = "water";
    s.loop = true;
    tap.data()->particles = s;
    tap.playParticles();
    for (int i = 0; i < 300; ++i) engine->frame(1.0f / 60);
    EXPECT_GT(busy(), 300) << "a stream five seconds on";
    tap.stopParticles();
    engine->frame(1.0f / 60);
    EXPECT_GT(busy(), 0) << "drops already out keep falling";
    for (int i = 0; i < 90; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(busy(), 0) << "a stopped stream empties";
}

TEST_F(Render, AnimationFramesFollowTheClock) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    th::Obj o = sprite("twinkle", "test/swatch", {0, 0}, 1);
    th::Animation a;
    a.clips.push_back({"blink", {"test/swatch", "test/ball"}, 2, true});
    o.data()->animation = a;
    o.playAnimation("blink");
    shoot();
    Rgb first = at({0.4f, 0.4f});
    EXPECT_LT(first.r + first.g + first.b, 600) << "first frame: the square swatch reaches its corner";
    for (int i = 0; i < 33; ++i) engine->frame(1.0f / 60);  // 0.55 s: the second frame
    shoot();
    expectNear(at({0.4f, 0.4f}), {255, 255, 255}, 3, "second frame: the round ball leaves the corner empty");
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60);  // 1.05 s: it loops to the first
    shoot();
    Rgb again = at({0.4f, 0.4f});
    EXPECT_LT(again.r + again.g + again.b, 600) << "the clip loops";
}

TEST_F(Render, MissingArtWarnsOnceAndDrawsTheRest) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    engine->log().strict = false;
    sprite("ghost", "nowhere/nothing", {0, 0}, 1);
    sprite("real", "test/swatch", {2, 0}, 1);
    shoot();
    shoot();
    EXPECT_EQ(logged("nowhere/nothing"), 1);
    expectNear(at({2, 0}), kSwatch, 6);
}

TEST_F(Render, ATextTooLargeForATextureWarnsOnceAndDrawsTheRest) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    engine->log().strict = false;
    th::Label huge;
    huge.text = std::string(1'000'000, 'w');
    huge.size = 1;
    engine->create("huge").data()->label = huge;
    sprite("real", "test/swatch", {2, 0}, 1);
    shoot();
    shoot();
    EXPECT_EQ(logged("label on 'huge' is too large to draw"), 1);
    expectNear(at({2, 0}), kSwatch, 6);
}

// The 16:9 design area stays whole: 4:3 sees more height, 21:9 more width,
// and shapes beyond those get bars.
TEST(RenderViewport, ShowsTheDesignAreaWholeAndLetterboxesExtremeShapes) {
    auto wide = th::sdl::fitViewport(1280, 720);
    EXPECT_EQ(wide.w, 1280);
    EXPECT_NEAR(wide.viewWidth(), 11.378f, 0.01f);
    EXPECT_NEAR(wide.viewHeight(), 6.4f, 1e-4f);
    auto phone = th::sdl::fitViewport(2520, 1080);  // 21:9
    EXPECT_NEAR(phone.viewWidth(), 14.933f, 0.01f);
    EXPECT_NEAR(phone.viewHeight(), 6.4f, 1e-4f);
    auto tablet = th::sdl::fitViewport(1280, 800);  // 16:10
    EXPECT_NEAR(tablet.viewWidth(), 11.378f, 0.01f);
    EXPECT_NEAR(tablet.viewHeight(), 7.111f, 0.01f);
    auto square = th::sdl::fitViewport(1000, 1000);  // narrower than 4:3: bars above and below
    EXPECT_EQ(square.w, 1000);
    EXPECT_EQ(square.h, 750);
    EXPECT_EQ(square.y, 125);
    auto ultra = th::sdl::fitViewport(3000, 1000);  // wider than 21:9: bars at the sides
    EXPECT_EQ(ultra.h, 1000);
    EXPECT_EQ(ultra.w, 2333);
    EXPECT_EQ(ultra.x, 333);
    auto tall = th::sdl::fitViewport(1024, 768);  // 4:3 fits as it is
    EXPECT_EQ(tall.w, 1024);
    EXPECT_EQ(tall.h, 768);
    EXPECT_NEAR(tall.viewWidth(), 11.378f, 0.01f);
    EXPECT_NEAR(tall.viewHeight(), 8.533f, 0.01f);
}

}  // namespace

namespace {

// A quarter turn must turn the art, not mirror it: the software renderer
// would blit an axis-aligned quad and lose the turn.
TEST_F(Render, QuarterTurnsTurnTheArtAndDoNotMirrorIt) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    struct Case {
        float degrees;
        bool wide;         // the upright hand is taller than wide
        int pointsTowards;  // -1 left, +1 right, 0 up or down
    } cases[] = {{0, false, 0}, {90, true, -1}, {180, false, 0}, {270, true, +1}};
    for (auto& c : cases) {
        th::Obj hand = sprite("hand", "ui/hand", {0, 0}, 1);
        hand.setRotation(c.degrees);
        shoot("quarter");
        int left = W, right = -1, top = H, bottom = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Rgb p = pixel(x, y);
                if (p.r < 250 || p.g < 250 || p.b < 250) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(right, left) << c.degrees;
        EXPECT_EQ(right - left > bottom - top, c.wide) << c.degrees;
        // The fingertip is thin, the palm is thick: compare the two ends.
        auto thickness = [&](int x) {
            int n = 0;
            for (int y = top; y <= bottom; ++y) {
                Rgb p = pixel(x, y);
                n += p.r < 250 || p.g < 250 || p.b < 250;
            }
            return n;
        };
        int atLeft = thickness(left + 4), atRight = thickness(right - 4);
        if (c.pointsTowards < 0) {
            EXPECT_LT(atLeft * 2, atRight) << c.degrees << " should point left";
        }
        if (c.pointsTowards > 0) {
            EXPECT_LT(atRight * 2, atLeft) << c.degrees << " should point right";
        }
        hand.destroy();
        engine->frame(1.0f / 60);
    }
}

// Art turned by any angle, mirrored, sheared by a stretched parent, and a
// turned label: the software path draws copies it turned itself, and they must
// look like SDL's own drawing of the same quads, placed and facing the same way
// (the edges differ a little: the copies are sampled between texels).
TEST_F(Render, TurnedArtLooksAsSdlDrawsItPlainly) {
    th::sdl::Screenshots plain(engine->config().assetsDir, W, H, TH_FIXTURE_ATLAS);
    ASSERT_TRUE(plain.ok()) << plain.error();
    plain.setPlain(true);
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    struct Case {
        const char* what;
        float degrees;
        th::Vec2 scale;
        float parentDegrees;
        th::Vec2 parentScale;
        bool label;
    } cases[] = {{"turned 30", 30, {1, 1}, 0, {1, 1}, false},
                 {"turned 135, mirrored", 135, {-1, 1}, 0, {1, 1}, false},
                 {"sheared", 40, {1, 1}, 25, {2.5f, 0.8f}, false},
                 {"a label turned 20", 20, {1, 1}, 0, {1, 1}, true}};
    for (auto& c : cases) {
        th::Obj parent = engine->create("parent");
        parent.setLocalRotation(c.parentDegrees);
        parent.setScale({c.parentScale.x, c.parentScale.y, 1});
        th::Obj o = c.label ? engine->create("turned", parent) : sprite("turned", "ui/hand", {0, 0}, 1, parent);
        if (c.label) o.data()->label = th::Label{"Tiny Hands", 0.8f, {0.2f, 0.2f, 0.3f, 1}, 1, {}, 0};
        o.setLocalRotation(c.degrees);
        o.setScale({c.scale.x, c.scale.y, 1});
        ASSERT_TRUE(shots->draw(*engine));
        ASSERT_TRUE(plain.draw(*engine));
        // In blocks of 8 x 8 pixels, where sampling between texels or not
        // washes out: the blocks with ink in either, and those far apart.
        const auto &a = shots->pixels(), &b = plain.pixels();
        constexpr int kBlock = 8;
        int inked = 0, apart = 0;
        for (int by = 0; by + kBlock <= H; by += kBlock)
            for (int bx = 0; bx + kBlock <= W; bx += kBlock) {
                int sa[3] = {}, sb[3] = {};
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x)
                        for (int k = 0; k < 3; ++k) {
                            size_t i = (size_t(y) * W + size_t(x)) * 4 + size_t(k);
                            sa[k] += a[i], sb[k] += b[i];
                        }
                int diff = 0, ink = 0;
                for (int k = 0; k < 3; ++k) {
                    diff = std::max(diff, std::abs(sa[k] - sb[k]) / (kBlock * kBlock));
                    ink = std::max(ink, 255 - std::min(sa[k], sb[k]) / (kBlock * kBlock));
                }
                inked += ink > 16;
                apart += diff > 32;
            }
        EXPECT_GT(inked, 40) << c.what;
        EXPECT_LT(apart * 10, inked) << c.what << ": " << apart << " of " << inked << " blocks with ink far apart";
        parent.destroy();
        engine->frame(1.0f / 60);
    }
}

}  // namespace

// Labels wholly outside the view are not drawn (their text is never made);
// one that reaches into the view from outside is drawn, its visible part whole.
TEST_F(Render, ALabelReachingIntoTheViewFromOutsideIsDrawn) {
    engine->core().setSceneInfo(0, "t", {1, 1, 1, 1});
    float edge = th::sdl::fitViewport(W, H).viewWidth() / 2;
    for (float x : {edge + 1.2f, edge + 30.0f}) {  // reaching in, and parked far away
        th::Obj o = engine->create("word");
        o.setLocalPosition({x, 0, 0});
        th::Label l;
        l.text = "WWWWWWWWWW";
        l.size = 1;
        l.color = {0, 0, 0, 1};
        o.data()->label = l;
    }
    shoot();
    SDL_FPoint from = th::sdl::fitViewport(W, H).toScreen({edge - 1.5f, 0.4f});
    int dark = 0;
    for (int y = int(from.y); y < H / 2 + 20; ++y)
        for (int x = int(from.x); x < W; ++x) dark += pixel(x, y).r < 128;
    EXPECT_GT(dark, 200);
}
