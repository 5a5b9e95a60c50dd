// The whole game, played by the autoplay player from the main menu to the
// closing buttons and back, headless and strict: the chain, its adverts, its
// determinism, and a long afternoon of it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/register.h"
#include "autoplay/player.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/physics/triggers.h"
#include "platform/tween/tweens.h"
#include "support/menu_launch.h"
#include "shared/services/game_manager.h"

namespace {

constexpr double kScene = 900;  // game seconds a scene may take at most

struct Counts {
    size_t objects, behaviours, tweens, routines, colliders;
    friend bool operator==(const Counts&, const Counts&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Counts& c) {
        return o << c.objects << " objects, " << c.behaviours << " behaviours, " << c.tweens << " tweens, "
                 << c.routines << " routines, " << c.colliders << " colliders";
    }
};

struct Chain : ::testing::Test {
    th::Registry reg;
    Chain() { registerGame(reg); }
    ~Chain() override {
        autoplay::setClosing(autoplay::Closing::Replay);
    }
    std::unique_ptr<th::Harness> launch(uint64_t seed = 1, float maxStep = 0) {
        th::Harness::Options o;
        o.scene = 0;
        o.seed = seed;
        o.maxStep = maxStep;
        return std::make_unique<th::Harness>(reg, o);
    }
    // Plays from wherever it is through index 7 and out by the closing choice.
    static void playThrough(th::Harness& h, autoplay::Closing closing, std::vector<std::string>* transcript = nullptr) {
        autoplay::setClosing(closing);
        int from = h.engine().sceneIndex();
        for (int target = from + 1; target <= 7; ++target)
            ASSERT_TRUE(autoplay::playUntil(h, target, kScene, transcript)) << "from " << target - 1 << " to " << target;
        int out = closing == autoplay::Closing::Replay ? 1 : 0;
        ASSERT_TRUE(autoplay::playUntil(h, out, kScene, transcript)) << "closing to " << out;
    }
    static std::string arg(const th::RecordedCall& c, const char* name) {
        for (auto& [k, v] : c.args)
            if (k == name) return v;
        return "";
    }
};

// Every advert and device call, unbounded, as the SDKs and the device would see them.
struct Everything : th::AdsBackend, th::DeviceBackend {
    std::map<std::string, int> n;
    std::vector<bool> requests;  // child-directed flag of every request
    std::vector<std::string> urls;
    void bannerCreate(int, const std::string&, th::BannerEdge) override { n["bannerCreate"]++; }
    void bannerLoad(int, const th::AdRequest& r) override {
        n["bannerLoad"]++;
        requests.push_back(r.childDirected);
    }
    void bannerShow(int) override { n["bannerShow"]++; }
    void interstitialCreate(int, const std::string&) override { n["interstitialCreate"]++; }
    void interstitialLoad(int, const th::AdRequest& r) override {
        n["interstitialLoad"]++;
        requests.push_back(r.childDirected);
    }
    void interstitialShow(int) override { n["interstitialShow"]++; }
    void videoShow() override { n["videoShow"]++; }
    void videoInit(const std::string&, bool) override { n["videoInit"]++; }
    bool openUrl(const std::string& u) override {
        urls.push_back(u);
        return true;
    }
};

TEST_F(Chain, AutoplayPlaysEverySceneThenReplayAndHomeWithChildDirectedAdverts) {
    auto h = launch();
    Everything seen;
    h->engine().services().setAdsBackend(&seen);
    h->engine().services().setDeviceBackend(&seen);
    playThrough(*h, autoplay::Closing::Replay);
    ASSERT_EQ(h->engine().sceneIndex(), 1);
    playThrough(*h, autoplay::Closing::Home);
    ASSERT_EQ(h->engine().sceneIndex(), 0);
    h->wait(2);  // the menu again: the advert manager must not start twice

    ASSERT_FALSE(seen.requests.empty());
    for (bool child : seen.requests) EXPECT_TRUE(child);
    for (auto& url : seen.urls)
        EXPECT_TRUE(url.rfind("market://details?id=", 0) == 0 || url.rfind("market://search?q=pub:", 0) == 0) << url;
    auto& n = seen.n;
    EXPECT_EQ(n["bannerCreate"], 1);
    EXPECT_EQ(n["bannerLoad"], 1);
    EXPECT_EQ(n["bannerShow"], 1);
    // Loaded at the first start, at both starts of scene 1 (Play, then replay)
    // and after both closing interstitials of the last scene.
    EXPECT_EQ(n["interstitialCreate"], n["interstitialLoad"]);
    EXPECT_EQ(n["interstitialLoad"], 1 + 2 + 2);
    // Shown when the loading bar fills, at the end of both fish tank scenes
    // (a video when one is ready, else the interstitial) and at both ends of
    // the last scene.
    EXPECT_EQ(n["interstitialShow"] + n["videoShow"], 1 + 2 + 2);
    EXPECT_GT(h->engine().time(), 120) << "the whole game takes a child minutes";
    EXPECT_EQ(n["videoInit"], 0);  // this backend reports no video support
    h->engine().services().setAdsBackend(nullptr);
    h->engine().services().setDeviceBackend(nullptr);
}

TEST_F(Chain, SameSeedSameGameAndTheRecordedScriptReplaysIt) {
    auto hash = [](th::Harness& h) {
        auto j = nlohmann::json::parse(h.dump());
        j.erase("log");  // the log keeps its own bounded window; the state is what matters
        return std::hash<std::string>{}(j.dump());
    };
    std::vector<std::string> transcript;
    auto a = launch(5);
    playThrough(*a, autoplay::Closing::Replay, &transcript);
    size_t first = hash(*a);
    a.reset();
    auto b = launch(5);
    playThrough(*b, autoplay::Closing::Replay);
    EXPECT_EQ(hash(*b), first);
    b.reset();

    // Frame by frame, the same presses, moves and releases as a plain script.
    auto c = launch(5);
    std::ostringstream script, out;
    for (auto& line : transcript) script << line << "\n";
    c->runScript(script.str(), out);
    EXPECT_EQ(hash(*c), first);
}

// In a window frames last from a 60th to a 20th of a second (the longest step
// the window lets through) when the machine is busy: the game and its player
// must come through whatever the frame times.
TEST_F(Chain, UnevenFrameTimesStillPlayTheWholeChain) {
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto h = launch(seed, 1.0f / 20);
        playThrough(*h, autoplay::Closing::Replay);
        if (HasFatalFailure()) return;
        EXPECT_EQ(h->engine().sceneIndex(), 1);
    }
}

#ifndef TH_SOAK_LOOPS
#define TH_SOAK_LOOPS 50
#endif

[[maybe_unused]] long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(Chain, FiftyLoopsKeepEveryCountAtItsBaselineAndMemoryFlat) {
    auto h = launch(3);
    th::Engine& e = h->engine();
    auto counts = [&] {
        return Counts{e.liveObjectCount(), e.liveBehaviourCount(), e.tweens().count(), e.routineCount(),
                      e.triggers().colliderCount()};
    };
    // Counts right after each load, keyed by the scene and how often it was
    // entered in this loop (the mini game reloads itself every turn).
    using Key = std::pair<int, int>;
    std::map<Key, Counts> baseline;
    [[maybe_unused]] long afterSecond = 0;
    for (int loop = 1; loop <= TH_SOAK_LOOPS; ++loop) {
        std::map<int, int> visits;
        uint64_t seen = e.loadCount();
        h->afterFrame = [&](th::Harness&) {
            if (e.loadCount() == seen) return;
            seen = e.loadCount();
            Key k{e.sceneIndex(), visits[e.sceneIndex()]++};
            Counts now = counts();
            auto [it, fresh] = baseline.emplace(k, now);
            if (!fresh) {
                EXPECT_EQ(it->second, now) << "loop " << loop << ", scene " << k.first << " entry " << k.second;
            }
        };
        playThrough(*h, autoplay::Closing::Home);
        if (HasFailure()) return;
#ifndef TH_SANITIZED
        if (loop == 2) afterSecond = peakKiB();
#endif
    }
#ifndef TH_SANITIZED
    // (Under the sanitizers freed memory sits in quarantine: only counts are checked there.)
    if (TH_SOAK_LOOPS >= 2) {
        EXPECT_LT(peakKiB() - afterSecond, 1024) << "KiB of growth from loop 2";
    }
#endif
}

}  // namespace
