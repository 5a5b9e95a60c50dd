// Advert previews on the desktop: loading delays, the close countdown, the
// banner at its edge, and nothing drawn with previews off.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "app/register.h"
#include "support/menu_launch.h"
#include "platform/app_loop.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/previews.h"

namespace {

using th::sdl::PreviewAds;

// Time that moves only when a test adds to `ms`, so load delays and countdowns are crossed exactly
// and without waiting.
struct Clock {
    uint64_t ms = 1000;
};

// The clock callback keeps a reference to `c` and the logger keeps the `log` pointer, so both must
// outlive the returned ads. Later changes to `c.ms` are seen at the next reading. Without a `log`
// no logger is set.
PreviewAds makeAds(Clock& c, bool draw, std::vector<std::string>* log = nullptr) {
    PreviewAds ads(draw);
    ads.setClock([&c] { return c.ms; });
    if (log) ads.setLogger([log](const std::string& s) { log->push_back(s); });
    return ads;
}

TEST(AdPreviews, AnInterstitialShowsOnlyOnceLoadedAndClosesAfterItsCountdown) {
    Clock c;
    std::vector<std::string> log;
    PreviewAds ads = makeAds(c, true, &log);
    th::Services services;
    services.setAdsBackend(&ads);
    int h = services.interstitialCreate("unit-i");
    services.interstitialLoad(h, {true});
    // Asking too early must leave the view uncovered and write exactly one log line that gives the
    // reason.
    services.interstitialShow(h);
    EXPECT_FALSE(ads.covering()) << "still loading: not shown";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("not finished loading"), std::string::npos);

    // Exactly the load time is added, so this also pins the boundary: an advert counts as loaded
    // at the delay itself, not one millisecond later.
    c.ms += PreviewAds::kInterstitialLoadMs;
    services.interstitialShow(h);
    EXPECT_TRUE(ads.covering());
    EXPECT_EQ(ads.secondsLeft(), 3);
    // The countdown starts at 3 seconds. After 2500 ms a tap is swallowed but the card stays; 500
    // ms more makes 3000, `secondsLeft` reaches 0 and the next tap closes it.
    c.ms += 2500;
    EXPECT_TRUE(ads.tap()) << "a tap on the card belongs to it";
    EXPECT_TRUE(ads.covering()) << "not closable yet";
    c.ms += 500;
    EXPECT_EQ(ads.secondsLeft(), 0);
    EXPECT_TRUE(ads.tap());
    EXPECT_FALSE(ads.covering());
    EXPECT_FALSE(ads.tap()) << "with no card a tap goes to the game";

    // Shown once: a second show needs a fresh load.
    services.interstitialShow(h);
    EXPECT_FALSE(ads.covering());
    // Every request was recorded as child-directed.
    for (auto& call : services.calls())
        if (call.op == "interstitialLoad") {
            EXPECT_EQ(call.args[1].second, "true");
        }
}

TEST(AdPreviews, VideoIsReadyAfterLoadingAndAllowsClosingWithinFiveSeconds) {
    Clock c;
    PreviewAds ads = makeAds(c, true);
    EXPECT_TRUE(ads.videoSupported());
    EXPECT_FALSE(ads.videoReady()) << "not initialised";
    // Loading counts from here: the video is still not ready straight after this call, and becomes
    // ready once `kVideoLoadMs` has passed.
    ads.videoInit("game", false);
    EXPECT_FALSE(ads.videoReady());
    c.ms += PreviewAds::kVideoLoadMs;
    ASSERT_TRUE(ads.videoReady());
    ads.videoShow();
    EXPECT_TRUE(ads.covering());
    EXPECT_FALSE(ads.videoReady()) << "the one ready video is playing";
    EXPECT_LE(ads.secondsLeft(), 5);
    // `secondsLeft` was at most 5, so 5000 ms is enough for whatever countdown the video uses, and
    // a single tap must then close it.
    c.ms += 5000;
    ads.tap();
    EXPECT_FALSE(ads.covering());
}

// The same create, load, wait and show order that raises a card with drawing on. Here `covering`
// stays false and `tap` returns false, so input is left to the game.
TEST(AdPreviews, PreviewsOffNeverCoverTheGame) {
    Clock c;
    PreviewAds ads = makeAds(c, false);
    ads.interstitialCreate(1, "u");
    ads.interstitialLoad(1, {true});
    c.ms += 10000;
    ads.interstitialShow(1);
    EXPECT_FALSE(ads.covering());
    EXPECT_FALSE(ads.tap());
}

// Draws the previews over a white view and reports which rows changed.
class AdDrawing : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        // A software renderer draws straight into this surface's memory, so the tests need no
        // window and can read the pixels back directly.
        surf = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ren = SDL_CreateSoftwareRenderer(surf);
        ASSERT_TRUE(ren);
        std::string err;
        ASSERT_TRUE(atlas.load(th::sdl::defaultAtlasDir(), err)) << err;
        text = std::make_unique<th::sdl::TextCache>(ren, th::sdl::fontPath(th::defaultAssetsDir()));
        painter = std::make_unique<th::sdl::Painter>(ren, atlas, *text);
    }
    // Teardown runs from user to used: the painter holds the atlas and the text cache, both of
    // these use the renderer, and the renderer draws into the surface. Textures must be released
    // while their renderer still exists.
    void TearDown() override {
        painter.reset();
        text.reset();
        atlas.releaseTextures();
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surf);
    }
    // Rows (top to bottom) with any pixel that is not white.
    std::vector<bool> drawnRows(PreviewAds& ads) {
        // Starting from white each time keeps one call's drawing out of the next call's rows.
        SDL_SetRenderDrawColor(ren, 255, 255, 255, 255);
        SDL_RenderClear(ren);
        ads.draw(*painter, th::sdl::fitViewport(W, H));
        painter->finish();
        // SDL may queue draw commands, so they are flushed before the surface's memory is read.
        SDL_RenderFlush(ren);
        std::vector<bool> rows(H, false);
        for (int y = 0; y < H; ++y) {
            // `pitch` is in bytes and may exceed W * 4, so the row is found through a `char*`
            // before it is read as 32-bit pixels. The mask below drops alpha and compares colour
            // only.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(surf->pixels) + y * surf->pitch);
            for (int x = 0; x < W; ++x) rows[size_t(y)] = rows[size_t(y)] || (row[x] & 0xffffff) != 0xffffff;
        }
        return rows;
    }
    SDL_Surface* surf = nullptr;
    SDL_Renderer* ren = nullptr;
    th::sdl::Atlas atlas;
    std::unique_ptr<th::sdl::TextCache> text;
    std::unique_ptr<th::sdl::Painter> painter;
};

TEST_F(AdDrawing, TheBannerSitsAtItsEdgeOnceLoadedAndCardsCoverEverything) {
    for (auto edge : {th::BannerEdge::Bottom, th::BannerEdge::Top}) {
        Clock c;
        PreviewAds ads = makeAds(c, true);
        ads.bannerCreate(1, "unit-b", edge);
        ads.bannerLoad(1, {true});
        ads.bannerShow(1);
        auto rows = drawnRows(ads);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0) << "still loading";
        c.ms += PreviewAds::kBannerLoadMs;
        rows = drawnRows(ads);
        bool top = edge == th::BannerEdge::Top;
        // Rows are sampled two in from each edge: with H = 360, a top banner must mark row 2 and
        // leave rows 357 and 180 white, and a bottom banner marks 357 instead.
        EXPECT_TRUE(rows[top ? 2 : H - 3]);
        EXPECT_FALSE(rows[top ? H - 3 : 2]);
        EXPECT_FALSE(rows[H / 2]);
        ads.bannerHide(1);
        rows = drawnRows(ads);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0) << "hidden";
    }
    Clock c;
    PreviewAds ads = makeAds(c, true);
    ads.interstitialCreate(2, "unit-i");
    ads.interstitialLoad(2, {true});
    c.ms += PreviewAds::kInterstitialLoadMs;
    ads.interstitialShow(2);
    auto rows = drawnRows(ads);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), H) << "a card covers the whole view";

    PreviewAds off = makeAds(c, false);
    off.bannerCreate(1, "unit-b", th::BannerEdge::Bottom);
    off.bannerLoad(1, {true});
    off.bannerShow(1);
    c.ms += 5000;
    rows = drawnRows(off);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0) << "--ads off draws nothing";
}

// In the window a press inside a shown banner is the banner's, as on a
// device: the game under it hears nothing of that gesture, and its
// advertiser's address goes to the gate, never straight to the system.
// Outside the band, and before the banner has loaded, presses reach the game.
TEST(AdPreviews, APressInsideAShownBannerGoesToTheBannerNotTheGame) {
    menutest::Assets assets({R"({"name": "pad", "objects": [{"name": "pad", "collider": {"size": [30, 30]}}]})"});
    th::Registry reg;
    registerGame(reg);
    th::Harness::Options o;
    o.scene = 0;
    o.assetsDir = assets.dir();
    th::Harness h(reg, o);
    th::Engine& e = h.engine();
    Clock c;
    std::vector<std::string> log;
    PreviewAds ads = makeAds(c, true, &log);
    // The loop keeps a pointer to `ads`, which is declared first and so is destroyed after it.
    th::AppLoop loop(e, {}, {nullptr, &ads, nullptr, nullptr});
    std::vector<std::string> asked;
    e.services().setUrlGate([&](const std::string& url) { asked.push_back(url); });
    ads.bannerCreate(1, "unit-b", th::BannerEdge::Top);
    ads.bannerLoad(1, {true});
    ads.bannerShow(1);
    using K = th::AppEvent::Kind;
    // The band's height follows the camera's screen height. Its rows run from 0 to `band` - 1, so
    // the cases below press on the last row and just past it.
    const int band = th::bannerHeightPx(e.input().camera().screenH);
    struct Case {
        const char* what;
        float y;
        bool loaded, toGame;
    } cases[] = {{"in the band, still loading", 10, false, true},
                 {"in the band", 10, true, false},
                 {"on its last row", float(band) - 1, true, false},
                 {"just below it", float(band) + 1, true, true},
                 {"mid screen", 360, true, true}};
    // The cases share one loop, one banner and one clock, so their order matters: the unloaded
    // case must come first, since the clock is never set back.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.loaded) c.ms = 1000 + PreviewAds::kBannerLoadMs;
        // The log and the asked addresses grow across cases, so each case compares against the
        // sizes it started with.
        size_t lines = log.size(), asks = asked.size();
        loop.event({K::PointerDown, th::AppEvent::kMouse, {640, k.y}});
        loop.frame(1.0 / 60);
        EXPECT_EQ(e.input().held(), k.toGame);
        // The press decides who owns the gesture. One begun at y = 10 on the loaded banner stays
        // the banner's even at y = 400, so `held` must remain false; one begun outside stays held
        // until release.
        loop.event({K::PointerMove, th::AppEvent::kMouse, {640, 400}});  // down into the game
        loop.frame(1.0 / 60);
        EXPECT_EQ(e.input().held(), k.toGame);
        loop.event({K::PointerUp, th::AppEvent::kMouse, {640, 400}});
        loop.frame(1.0 / 60);
        EXPECT_FALSE(e.input().held());
        EXPECT_EQ(log.size() > lines, !k.toGame);
        // A whole banner gesture asks the gate exactly once, however many events it had, and a
        // gesture of the game's asks nothing.
        EXPECT_EQ(asked.size() - asks, k.toGame ? 0u : 1u);
        if (!k.toGame) {
            EXPECT_EQ(asked.back(), PreviewAds::kAdvertiserUrl);
        }
    }
    for (const th::RecordedCall& c : e.services().calls()) EXPECT_NE(c.op, "openUrl") << "opened past the gate";
}

}  // namespace
