// The fish feeding scene (build index 7) played on its real scene file: the
// bowl tipped once in the pouring area, the fish dropping out, the knife that
// cuts once, the food, the advert and the closing buttons; and the autoplay
// players carrying scenes 6 and 7 through to the closing choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "expect_near.h"
#include "app/register.h"
#include "autoplay/player.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "platform/tween/tweens.h"
#include "scenes/s6/s6.h"
#include "support/game_test.h"
#include "scenes/s6/s6_drag.h"
#include "shared/services/ts_ads_manager.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

// Sounds as the device would hear them, with the game time of each play.
struct HeardSounds : th::AudioBackend {
    th::Engine* engine = nullptr;
    std::vector<std::pair<std::string, double>> plays;
    unsigned play(const std::string& clip, float, bool) override {
        plays.emplace_back(clip, engine->time());
        return unsigned(plays.size());
    }
    void stop(unsigned) override {}
    int played(const std::string& clip) const {
        return int(std::count_if(plays.begin(), plays.end(), [&](auto& p) { return p.first == clip; }));
    }
};

// Scenes 0 and 1 as small stand-ins: the first carries the advert manager
// (as the main menu does), so the feeding scene's advert calls have a launch
// to act in; the second is where replay leads.
const char* kMenuStandIn = R"({"name": "menu", "objects": [{"name": "ads", "behaviours": [{"class": "TsAdsManager",
  "fields": {"PSInterstitialID": "unit-i", "GooglePackage": "org.tinyhands.game"}}]}]})";
const char* kFirstStandIn = R"({"name": "s1", "objects": [{"name": "stand-in"}]})";

class StandIns {
public:
    StandIns() {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("th-s6-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "menu.json") << kMenuStandIn;
        std::ofstream(dir_ / "s1.json") << kFirstStandIn;
    }
    ~StandIns() { std::filesystem::remove_all(dir_); }
    std::string file(const char* name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

constexpr Vec3 kOnTable{3.92f, -1.316f, 0};

struct Feeding : support::GameTest {
    StandIns standIns;
    HeardSounds sounds;

    Feeding() {
        th::Harness::Options o;
        o.scene = -1;
        start(o);
        sounds.engine = &h->engine();
        h->engine().setAudio(&sounds);
        h->engine().scenes().setFile(0, standIns.file("menu.json"));
        h->engine().scenes().setFile(1, standIns.file("s1.json"));
        h->load(0);
        h->frames(1);  // the advert manager's first start
    }
    ~Feeding() override { h.reset(); }  // before the sound it plays to

    game::s6& controller() { return *obj("s6").get<game::s6>(); }
    int calls(const std::string& op) {
        auto& c = e().services().calls();
        return int(std::count_if(c.begin(), c.end(), [&](auto& r) { return r.op == op; }));
    }
    std::string lastArg(const std::string& op, const std::string& name) {
        std::string v = "<none>";
        for (auto& c : e().services().calls())
            if (c.op == op)
                for (auto& [k, val] : c.args)
                    if (k == name) v = val;
        return v;
    }

    // Scene 7 from its start until the table has brought the bowl.
    void toBowl() {
        h->load(7);
        h->wait(1.6f);
    }
    // The bowl carried over the tank and into the pouring area from above.
    void pour() {
        h->press(at("bowl"));
        h->move({3.4f, 1.9f}, 10);
        h->move({0.1f, 1.9f}, 10);
        h->move({0.1f, 0.6f}, 10);
        h->release();
    }
    // Through the tip and the fish's fall, until the bag and knife are in.
    void toKnife() {
        toBowl();
        pour();
        h->wait(3.2f);
    }
    // The cut, the food and the bag's exit, until the closing buttons are in.
    void toClosing() {
        toKnife();
        h->tap("knif");
        h->wait(11.6f);  // the advert at 10.5 s from the cut, the buttons in a second later
    }
};

TEST_F(Feeding, TheBowlTipsOnceInThePouringAreaAndDropsTheFishWithSevenPops) {
    toBowl();
    Obj bowl = obj("bowl");
    expectFloatEq(bowl.position(), kOnTable);
    ASSERT_NE(bowl.get<game::s6_drag>(), nullptr);
    EXPECT_EQ(alpha("i"), 1);
    std::vector<Vec2> inBowl;  // the fish's places in the bowl
    for (const char* f : {"f1", "f2", "f3", "f4"}) {
        ASSERT_EQ(obj(f).parent(), bowl);
        Vec3 l = obj(f).localPosition();
        inBowl.push_back({l.x, l.y});
    }

    // Held: the hints swap; carried over the tank from above.
    h->press(at("bowl"));
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_EQ(alpha("i2"), 1);
    EXPECT_EQ(bowl.sprite().order, 400);
    h->move({3.4f, 1.9f}, 10);
    h->move({0.1f, 1.9f}, 10);
    EXPECT_EQ(controller().f, 0) << "above the area is outside it";
    // Down into the area: the tip starts in the frame the bowl enters, with
    // the pointer still down, and the bowl stops following.
    Vec3 entered{};
    for (int k = 0; k < 30 && controller().f == 0; ++k) {
        h->move({0.1f, 1.9f - 0.05f * float(k + 1)}, 1);
        entered = bowl.position();
    }
    ASSERT_EQ(controller().f, 1);
    EXPECT_TRUE(game::s6_drag::inPouringArea(entered));
    EXPECT_EQ(bowl.get<game::s6_drag>(), nullptr);
    EXPECT_EQ(alpha("i2"), 0);
    h->move({-1.5f, -0.2f}, 10);  // more drag frames, in the area and out
    h->release();
    expectFloatEq(bowl.position(), entered);
    EXPECT_EQ(bowl.sprite().order, 400) << "no release handling: the order of the press stays";
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_EQ(alpha("i2"), 0);

    // The tip ends; in that one step the fish leave the bowl with seven pops,
    // before any of them has moved.
    while (obj("f1").parent() != obj("s6")) h->frames(1);
    EXPECT_FLOAT_EQ(bowl.rotation(), 99);
    EXPECT_EQ(sounds.played("pop"), 7);
    double popAt = sounds.plays.back().second;
    for (auto& [clip, t] : sounds.plays) {
        if (clip == "pop") { EXPECT_EQ(t, popAt); }
    }
    int k = 0;
    for (const char* f : {"f1", "f2", "f3", "f4"}) {
        EXPECT_EQ(obj(f).parent(), obj("s6")) << f;
        // Still where the tipped bowl held it.
        Vec3 p = obj(f).position();
        Vec2 q = bowl.worldAffine().apply(inBowl[size_t(k++)]);
        EXPECT_NEAR(p.x, q.x, 1e-4f) << f;
        EXPECT_NEAR(p.y, q.y, 1e-4f) << f;
    }
    h->wait(1.0f);
    expectFloatEq(obj("f1").position(), {1.07f, -0.43f, 0});
    expectFloatEq(obj("f4").position(), {1.66f, -0.99f, 0});
    for (const char* f : {"f1", "f2", "f3", "f4"}) EXPECT_FLOAT_EQ(obj(f).rotation(), 0) << f;

    // step1 again, straight from the controller: the flag keeps it from
    // tipping the bowl (and dropping the fish) a second time.
    controller().step1();
    h->wait(2.0f);
    EXPECT_EQ(sounds.played("pop"), 7);
    EXPECT_FLOAT_EQ(bowl.rotation(), 99);
}

struct EdgeCase {
    float x, y;
    bool inside;
    friend std::ostream& operator<<(std::ostream& os, const EdgeCase& c) {
        return os << "(" << c.x << ", " << c.y << ") " << (c.inside ? "inside" : "outside");
    }
};

class PouringArea : public Feeding, public ::testing::WithParamInterface<EdgeCase> {};

// The bowl is held still at the point (pressed where it stands, the pointer
// resting), so its drag frames test exactly that point.
TEST_P(PouringArea, EdgesAreOutside) {
    EdgeCase c = GetParam();
    toBowl();
    Obj table = obj("table"), bowl = obj("bowl");
    table.setPosition({0, 0, 0});  // the bowl's world point is its local one
    bowl.setPosition({c.x, c.y, 0});
    ASSERT_EQ(bowl.position().x, c.x);
    ASSERT_EQ(bowl.position().y, c.y);
    h->press({c.x, c.y});
    h->frames(3);
    ASSERT_EQ(bowl.position().x, c.x);
    ASSERT_EQ(bowl.position().y, c.y);
    EXPECT_EQ(controller().f, c.inside ? 1 : 0);
    h->release();
    if (c.inside) {
        expectFloatEq(bowl.position(), {c.x, c.y, 0});
    } else {
        expectFloatEq(bowl.position(), kOnTable);
        EXPECT_EQ(bowl.sprite().order, 100);
        EXPECT_EQ(alpha("i"), 1);
        EXPECT_EQ(alpha("i2"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeding, PouringArea,
                         ::testing::Values(EdgeCase{-2.58f, 0.3f, false}, EdgeCase{2.0f, 0.3f, false},
                                           EdgeCase{-0.6f, -0.5f, false}, EdgeCase{-0.6f, 1.1f, false},
                                           EdgeCase{-2.57f, 0.3f, true}, EdgeCase{1.99f, 0.3f, true},
                                           EdgeCase{-0.6f, -0.49f, true}, EdgeCase{-0.6f, 1.09f, true},
                                           EdgeCase{-3.0f, 0.3f, false}, EdgeCase{-0.6f, 1.5f, false}));

TEST_F(Feeding, TheKnifeCutsOnceButGoCalledAgainRunsTheChainAgain) {
    toKnife();
    EXPECT_EQ(alpha("i3"), 1);
    expectFloatEq(obj("bag").position(), {3.2204f, 1.549f, 0});
    expectFloatEq(obj("knif").position(), {2.73f, 0.482f, 0});
    int shownAtStart = calls("interstitialShow");

    h->tap("knif");
    EXPECT_EQ(alpha("i3"), 0);
    auto& anim = *obj("knif").data()->animation;
    EXPECT_EQ(anim.playing, "cutter");
    double cutAt = anim.startedAt;
    EXPECT_EQ(sounds.played("cut"), 1);
    h->wait(0.3f);
    h->tap("knif");  // the once-only button ignores a second tap
    EXPECT_EQ(sounds.played("cut"), 1);
    EXPECT_EQ(anim.startedAt, cutAt);

    // Times from the cut: the knife stops and the corner falls at 1 s, the
    // knife leaves at 2 s, the bag moves over the fish at 3 s and tips from 4 s.
    h->wait(0.75f);
    EXPECT_TRUE(anim.playing.empty());
    EXPECT_FALSE(obj("open").soundPlaying());
    h->wait(2.0f);
    expectFloatEq(obj("cut").position(), {3.02f, -4.95f, 0});
    expectFloatEq(obj("knif").position(), {3.02f, 9.75f, 0});
    h->wait(0.5f);
    EXPECT_FLOAT_EQ(obj("bag").rotation(), 0);
    EXPECT_FALSE(obj("food").particlesPlaying());
    h->wait(1.5f);  // over the fish and tipped: the food pours
    expectFloatEq(obj("bag").position(), {0.51f, 1.58f, 0});
    EXPECT_FLOAT_EQ(obj("bag").rotation(), 211);
    EXPECT_TRUE(obj("food").particlesPlaying());
    EXPECT_EQ(calls("interstitialShow"), shownAtStart);
    h->wait(5.5f);  // the bag leaves after its pause: the advert, the next one prepared
    expectFloatEq(obj("bag").position(), {-10.51f, 1.58f, 0});
    EXPECT_EQ(calls("interstitialShow"), shownAtStart + 1);
    std::string shown = lastArg("interstitialShow", "handle");
    EXPECT_NE(lastArg("interstitialCreate", "handle"), shown) << "a fresh interstitial follows the one shown";

    // go has no guard of its own: called again it cuts and runs the whole
    // chain after it once more, up to a second advert.
    controller().go();
    EXPECT_EQ(anim.playing, "cutter");
    EXPECT_EQ(sounds.played("cut"), 2);
    h->wait(10.6f);
    EXPECT_EQ(calls("interstitialShow"), shownAtStart + 2);
    expectFloatEq(obj("bag").position(), {-10.51f, 1.58f, 0});
}

TEST_F(Feeding, TheClosingButtonsComeInPulsingWithOneCheer) {
    toKnife();
    h->tap("knif");
    while (calls("interstitialShow") == 0) h->frames(1);
    int cheers = sounds.played("cheer1") + sounds.played("cheer2") + sounds.played("cheer3");
    EXPECT_EQ(cheers, 1);
    for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
    h->wait(1.05f);
    for (auto [name, x, y] : {std::tuple{"rate", 1.08f, -0.52f}, {"replay", -1.5f, -0.35f}, {"home", -0.14f, -0.45f}}) {
        expectFloatEq(obj(name).position(), {x, y, 0});
        EXPECT_NE(obj(name).scale().x, 1.0f) << name << " pulses";
    }

    // Rate opens the store page and the scene stays.
    h->tap("rate");
    EXPECT_EQ(sounds.played("click"), 1);
    EXPECT_EQ(lastArg("openUrl", "url"), "market://details?id=org.tinyhands.game");
    h->frames(2);
    EXPECT_EQ(e().sceneIndex(), 7);
}

class Closing : public Feeding, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(Closing, LoadsItsScene) {
    auto [button, index] = GetParam();
    toClosing();
    uint64_t loads = e().loadCount();
    h->tap(button);
    EXPECT_EQ(sounds.played("click"), 1);
    EXPECT_EQ(e().loadCount(), loads + 1);
    EXPECT_EQ(e().sceneIndex(), index);
}

INSTANTIATE_TEST_SUITE_P(Feeding, Closing, ::testing::Values(std::pair{"replay", 1}, std::pair{"home", 0}));

// The autoplay players, through the finger only, carry the matching scene on
// to the feeding scene and that one to the closing choice.
class Autoplay : public Feeding, public ::testing::WithParamInterface<std::pair<autoplay::Closing, int>> {};

TEST_P(Autoplay, PlaysScenesSixAndSevenToTheClosingChoice) {
    auto [choice, index] = GetParam();
    struct Choose {  // the player's closing choice, for this test only
        explicit Choose(autoplay::Closing c) { autoplay::setClosing(c); }
        ~Choose() { autoplay::setClosing(autoplay::Closing::Replay); }
    } choose(choice);
    h->load(6);
    ASSERT_TRUE(autoplay::playUntil(*h, 7, 60));
    EXPECT_EQ(sounds.played("pop"), 7);
    ASSERT_TRUE(autoplay::playUntil(*h, index, 60));
    EXPECT_EQ(sounds.played("pop"), 14);  // seven placements, then seven as the fish drop out
    EXPECT_EQ(calls("interstitialShow"), 1);
}

INSTANTIATE_TEST_SUITE_P(Feeding, Autoplay,
                         ::testing::Values(std::pair{autoplay::Closing::Replay, 1},
                                           std::pair{autoplay::Closing::Home, 0}));

}  // namespace
