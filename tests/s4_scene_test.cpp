// The bath scene, played from its real file through the harness the way a
// finger would: the soap chain, the sponge, the shower and the towel with
// their motion test and frame counts, the hints, the finale, and each
// stage ending once while a finger stays down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "drag_scenes.h"
#include "support/menu_launch.h"
#include "platform/app_loop.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "scenes/s4/s4_drag.h"
#include "scenes/s4/s4_foam.h"
#include "shared/celebration.h"

namespace {

using th::Vec2;

constexpr Vec2 kSpongeHome{1.238f, -2.786f}, kShowerHome{-2.95f, 1.01f}, kTowelHome{3.59f, -1.76f};
constexpr Vec2 kBody{-0.3f, -1.0f};    // inside the body area
constexpr Vec2 kOffBody{-0.3f, 1.2f};  // above it
constexpr Vec2 kSpot[5] = {{-2.045f, -0.705f}, {-0.34f, -0.695f}, {1.035f, -0.245f}, {-0.68f, -1.555f}, {1.75f, -1.36f}};
const char* const kSpots[5] = {"o1", "o2", "o3", "o4", "o5"};

std::string realScene() { return menutest::readText(th::defaultAssetsDir() + "/scenes/s4.json"); }

// The scene file with the foam's alpha at start changed.
std::string withFoamAt(float a) {
    auto scene = nlohmann::json::parse(realScene());
    for (auto& o : scene["objects"])
        if (o["name"] == "bub") o["sprite"]["color"] = {1, 1, 1, a};
    return scene.dump();
}

// The foam after n rubbing frames from 0.2, added up as the game does.
float foamAfter(int n) {
    float a = 0.2f;
    for (int i = 0; i < n; ++i) a = a + 0.005f;
    return a;
}

class Bath : public dragtest::Scenes {
protected:
    int wiggle = 0;

    // Build index 5 is the bath scene; the others are stand-ins, so "next"
    // can be seen to load index 6 whatever state that scene is in.
    void open(const std::string& sceneText = realScene()) {
        std::vector<std::string> table(8, menutest::kStandIn);
        table[5] = sceneText;
        openTable(table, 5);
        wiggle = 0;
    }

    int drags(const std::string& name) {
        int n = 0;
        for (th::Behaviour* b : obj(name).behaviours()) n += dynamic_cast<game::s4_drag*>(b) != nullptr;
        return n;
    }
    bool near(Vec2 a, Vec2 b, float d = 1e-3f) { return std::abs(a.x - b.x) < d && std::abs(a.y - b.y) < d; }
    // The finger moves every frame, to and fro around `c`.
    void moveFrames(Vec2 c, int n) {
        for (int i = 0; i < n; ++i, ++wiggle) h->move(wiggle % 2 ? c + Vec2{0.05f, 0.03f} : c - Vec2{0.05f, 0.03f}, 1);
    }
    // Press on the object, then one frame to `c` (the motion test records it).
    void grab(const std::string& name, Vec2 c) {
        h->press(at(name));
        h->move(c, 1);
    }

    // Stage by stage, as a child plays them.
    void squeeze() {
        ASSERT_TRUE(h->waitUntil([&] { return alpha("i") == 1 && near(at("soap"), {0.0013f, -2.22f}); }, 6));
        h->tap("soap");
    }
    void toSponge() {
        squeeze();
        ASSERT_TRUE(h->waitUntil([&] { return drags("spang") == 1; }, 5));
        h->frames(1);  // its start step
    }
    // Rubs the foam full (161 moving frames), lets go and waits for the shower.
    void toShower() {
        toSponge();
        grab("spang", kBody);
        moveFrames(kBody, 2 * 161 - 1);
        h->release();
        ASSERT_TRUE(h->waitUntil([&] { return drags("shower") == 1 && near(at("shower"), kShowerHome); }, 3));
    }
    void toTowel() {
        toShower();
        grab("shower", kBody);
        moveFrames(kBody, 2 * 101 - 1);
        h->release();
        ASSERT_TRUE(h->waitUntil([&] { return drags("cloth") == 1 && near(at("cloth"), {3.64f, -1.81f}); }, 3));
    }
    // With the towel held: over spot k until it is dry, ending on the moving
    // frame that dries it.
    void dry(int k) {
        h->move(kSpot[k], 1);
        wiggle = 0;
        moveFrames(kSpot[k], 2 * 101 - 1);
        ASSERT_LE(alpha(kSpots[k]), 0) << kSpots[k];
    }
};

TEST_F(Bath, StartHidesHintsAndDropAndBringsSpongeThenBottle) {
    open();
    h->frames(1);
    for (const char* n : {"i", "i2", "i3", "i4", "i5", "drop"}) EXPECT_EQ(alpha(n), 0) << n;
    h->wait(2.05f);  // tween 1: one second's delay and one of travel
    EXPECT_TRUE(near(at("spang"), kSpongeHome));
    EXPECT_EQ(alpha("i"), 1);  // task1: waiting for the squeeze
    h->wait(2.05f);
    EXPECT_TRUE(near(at("soap"), {0.0013f, -2.22f}));
    EXPECT_EQ(drags("spang"), 0);  // not before the drop has landed
}

TEST_F(Bath, SqueezeTiltsTheBottleAndTheDropRidesOnTheSponge) {
    open();
    squeeze();
    EXPECT_EQ(audio.count("squeeze"), 1);
    ASSERT_TRUE(h->waitUntil([&] { return alpha("i") == 0; }, 2.2f));  // task2, after the cap's flight
    EXPECT_LT(at("cap").y, -10);
    ASSERT_TRUE(h->waitUntil([&] { return alpha("drop") == 1; }, 0.6f));  // task3, after the tilt
    EXPECT_NEAR(obj("soap").rotation(), 306, 1e-3);
    ASSERT_TRUE(h->waitUntil([&] { return drags("spang") == 1; }, 1.1f));  // task4
    EXPECT_EQ(obj("drop").parent(), obj("spang"));
    EXPECT_EQ(alpha("i2"), 1);
    EXPECT_TRUE(near(at("drop"), kSpongeHome));
    h->frames(1);
    EXPECT_FLOAT_EQ(alpha("bub"), 0.2f);  // the sponge's start step
    h->wait(2.1f);
    EXPECT_LT(at("soap").x, -7);  // the bottle has gone
}

// The bottle is a once-only button; the handler itself has no guard, so a
// direct second call runs the chain again and the sponge gets a second drag.
TEST_F(Bath, SecondSqueezeIsIgnoredByTheButtonButNotByTheHandler) {
    open();
    squeeze();
    h->wait(0.2f);
    h->tap("soap");
    ASSERT_TRUE(h->waitUntil([&] { return drags("spang") == 1; }, 5));
    h->wait(3);
    EXPECT_EQ(audio.count("squeeze"), 1);
    EXPECT_EQ(drags("spang"), 1);

    obj("s4").send("addsoap");
    ASSERT_TRUE(h->waitUntil([&] { return drags("spang") == 2; }, 5));
    EXPECT_EQ(audio.count("squeeze"), 2);
}

// Only moving frames act: the finger resting adds nothing; moving every frame
// acts every second frame; moving every other frame acts on each move after
// the first; and outside the body nothing is added at all.
TEST_F(Bath, SpongeMotionTest) {
    struct Case {
        const char* what;
        Vec2 where;
        std::vector<int> pattern;  // per frame: 1 moves, 0 rests
        int acts;
    };
    std::vector<Case> cases = {
        {"resting", kBody, std::vector<int>(40, 0), 0},
        {"moving every frame", kBody, std::vector<int>(20, 1), 10},
        {"moving every frame, odd count", kBody, std::vector<int>(21, 1), 11},
        {"moving every other frame", kBody, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 5},
        {"moving outside the body", kOffBody, std::vector<int>(20, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        toSponge();
        grab("spang", c.where);
        EXPECT_EQ(alpha("i2"), 0);
        EXPECT_EQ(alpha("i3"), 1);
        wiggle = 0;
        for (int step : c.pattern) {
            if (step) moveFrames(c.where, 1);
            else h->frames(1);
        }
        EXPECT_FLOAT_EQ(alpha("bub"), foamAfter(c.acts));
        EXPECT_EQ(audio.count("soap") > 0, c.acts > 0);
        h->release();
        EXPECT_TRUE(near(at("spang"), kSpongeHome));
        EXPECT_EQ(alpha("i2"), 1);  // foam below full: the sponge waits again
        EXPECT_EQ(alpha("i3"), 0);
    }
}

// From 0.2 the foam is full on the 161st moving frame (single precision: 160
// leave it just below 1) and then stands near 1.005; the shower takes 101
// moving frames to clear that, and a spot at alpha 1 takes 101 to dry.
TEST_F(Bath, FoamFillsIn161MovingFramesAndTheShowerClearsItIn101) {
    open();
    toSponge();
    grab("spang", kBody);
    moveFrames(kBody, 2 * 160 - 1);
    EXPECT_LT(alpha("bub"), 1);
    EXPECT_EQ(alpha("i3"), 1);
    EXPECT_EQ(tweensOn("spang"), 0u);
    moveFrames(kBody, 2);
    EXPECT_GE(alpha("bub"), 1);
    EXPECT_FLOAT_EQ(alpha("bub"), foamAfter(161));
    EXPECT_NEAR(alpha("bub"), 1.005f, 1e-5);
    EXPECT_EQ(alpha("i3"), 0);
    EXPECT_EQ(tweensOn("spang"), 1u);  // task5: the sponge leaves
    h->release();
    EXPECT_EQ(alpha("i2"), 0);  // 1.005 is not exactly 1, and not below it
    ASSERT_TRUE(h->waitUntil([&] { return drags("shower") == 1; }, 1.1f));  // task6
    EXPECT_GT(at("spang").x, 6);
    EXPECT_EQ(alpha("i4"), 1);
    ASSERT_TRUE(h->waitUntil([&] { return near(at("shower"), kShowerHome); }, 1.1f));

    grab("shower", kBody);
    EXPECT_EQ(alpha("i4"), 0);
    EXPECT_EQ(alpha("i3"), 1);
    wiggle = 0;
    moveFrames(kBody, 2 * 100 - 1);
    EXPECT_GT(alpha("bub"), 0);
    EXPECT_TRUE(obj("wp").particlesPlaying());
    EXPECT_TRUE(obj("ws").soundPlaying());
    for (th::Obj c : e().findWithTag("char")) EXPECT_GT(c.sprite().color.a, 0) << c.name();
    for (const char* s : kSpots) EXPECT_EQ(alpha(s), 0);
    moveFrames(kBody, 2);
    EXPECT_LE(alpha("bub"), 0);
    // The dirt goes with the foam, on the same frame.
    for (th::Obj c : e().findWithTag("char")) EXPECT_LE(c.sprite().color.a, 0) << c.name();
    EXPECT_FALSE(obj("wp").particlesPlaying());
    for (const char* s : kSpots) EXPECT_EQ(alpha(s), 1);  // task9
    EXPECT_EQ(drags("cloth"), 1);
    h->release();
    EXPECT_EQ(alpha("i4"), 0);
    h->wait(1.05f);
    EXPECT_LT(at("shower").x, -7);  // tween 9 goes on after the release

    ASSERT_TRUE(h->waitUntil([&] { return near(at("cloth"), {3.64f, -1.81f}); }, 1.1f));
    grab("cloth", kSpot[2]);
    wiggle = 0;
    moveFrames(kSpot[2], 2 * 100 - 1);
    EXPECT_GT(alpha("o3"), 0);
    EXPECT_EQ(audio.count("pop"), 0);
    moveFrames(kSpot[2], 2);
    EXPECT_LE(alpha("o3"), 0);
    EXPECT_EQ(audio.count("pop"), 1);  // task19 with that spot
    EXPECT_TRUE(near(at("f111"), kSpot[2]));
    for (const char* fx : {"f111", "f222", "f333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
    for (const char* s : {"o1", "o2", "o4", "o5"}) EXPECT_EQ(alpha(s), 1) << s;
}

// The shower moved off the body stops the water on the first moving frame
// outside, and starts it again back over the body.
TEST_F(Bath, ShowerWaterFollowsTheBodyArea) {
    open();
    toShower();
    grab("shower", kBody);
    moveFrames(kBody, 9);
    EXPECT_TRUE(obj("wp").particlesPlaying());
    float foam = alpha("bub");
    h->move(kOffBody, 1);  // a recording frame: nothing yet
    EXPECT_TRUE(obj("wp").particlesPlaying());
    moveFrames(kOffBody, 1);
    EXPECT_FALSE(obj("wp").particlesPlaying());
    EXPECT_FALSE(obj("ws").soundPlaying());
    EXPECT_EQ(alpha("bub"), foam);
    moveFrames(kBody, 2);
    EXPECT_TRUE(obj("wp").particlesPlaying());
    EXPECT_LT(alpha("bub"), foam);
    h->release();
    EXPECT_FALSE(obj("wp").particlesPlaying());
    EXPECT_EQ(alpha("i4"), 1);  // foam left: the shower waits again
}

// Foam already full when the sponge's drag starts: the sponge stage is
// skipped, and the foam is still set to 0.2 for the shower.
TEST_F(Bath, SpongeStageSkippedWhenTheFoamStartsFull) {
    struct Case {
        float foam;
        bool skipped;
    } cases[] = {{1.0f, true}, {0.999f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foam);
        open(withFoamAt(c.foam));
        toSponge();
        EXPECT_FLOAT_EQ(alpha("bub"), 0.2f);
        EXPECT_EQ(tweensOn("spang") == 1, c.skipped);
        h->wait(1.05f);
        EXPECT_EQ(drags("shower"), c.skipped ? 1 : 0);
        EXPECT_EQ(alpha("i4"), c.skipped ? 1 : 0);
        EXPECT_EQ(at("spang").x > 6, c.skipped);
    }
}

// A towel release leaves "i5" showing while any spot is wet, stops the spots'
// pulse where it stands and puts the towel back at its fixed point. Before the
// first press there is no hint.
TEST_F(Bath, TowelReleaseShowsTheHintWhileSpotsAreWet) {
    struct Case {
        const char* what;
        int spotsDried;
        bool hint;
    } cases[] = {{"one stroke", 0, true}, {"four dried", 4, true}, {"all dried", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        toTowel();
        EXPECT_EQ(alpha("i5"), 0);
        grab("cloth", kSpot[0]);
        for (const char* s : kSpots) EXPECT_EQ(tweensOn(s), 1u) << s;  // the spots pulse
        if (c.spotsDried == 0) moveFrames(kSpot[0], 5);
        for (int k = 0; k < c.spotsDried; ++k) dry(k);
        h->frames(3);
        th::Vec3 scale = obj("o5").scale();
        h->release();
        EXPECT_EQ(alpha("i5"), c.hint ? 1 : 0);
        EXPECT_TRUE(near(at("cloth"), kTowelHome));
        for (const char* s : kSpots) EXPECT_EQ(tweensOn(s), 0u) << s;
        EXPECT_EQ(obj("o5").scale(), scale);
        if (c.hint) {
            grab("cloth", kSpot[4]);
            EXPECT_EQ(alpha("i5"), 0);
            h->release();
        }
    }
}

// task10 comes on the moving frame after the one that dries the last spot,
// not in it; a towel let go at once finishes on that release, since the
// scene shows no hint to move it again.
TEST_F(Bath, TowelFinishesOnTheMovingFrameAfterTheLastSpotOrOnRelease) {
    for (bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go at once" : "kept moving");
        open();
        toTowel();
        grab("cloth", kSpot[0]);
        for (int k = 0; k < 5; ++k) dry(k);
        EXPECT_FALSE(obj("f1111").particlesPlaying());
        EXPECT_EQ(tweensOn("cloth"), 0u);
        if (letGo) {
            h->release();
        } else {
            moveFrames(kSpot[4], 1);  // the frame after: it only records
            EXPECT_FALSE(obj("f1111").particlesPlaying());
            moveFrames(kSpot[4], 1);
        }
        for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
        EXPECT_EQ(audio.count("cheer1") + audio.count("cheer2") + audio.count("cheer3"), 1);
        EXPECT_EQ(tweensOn("cloth"), 1u);  // tween 11: the towel leaves
        EXPECT_EQ(alpha("i5"), 0);
        if (!letGo) h->release();
        h->wait(2.05f);
        EXPECT_LT(at("cloth").x, -7);
        EXPECT_TRUE(near(at("next"), game::kNextStop));
        EXPECT_EQ(tweensOn("next"), 2u);  // the pulse goes on, beside the rocking the scene file gives it
        h->tap("next");
        EXPECT_EQ(e().sceneIndex(), 6);
    }
}

// A finger that stays down after a stage has ended keeps moving over the
// body: the stage's end runs once, so the next object gets one drag and the
// next stage still takes its own count of moving frames.
TEST_F(Bath, AStageEndsOnceWhileTheFingerStaysDown) {
    open();
    toSponge();
    grab("spang", kBody);
    moveFrames(kBody, 2 * 161 - 1);
    ASSERT_GE(alpha("bub"), 1);
    moveFrames(kBody, 4 * 60);  // four more seconds of rubbing, through the exit
    EXPECT_EQ(drags("shower"), 1);
    EXPECT_GE(alpha("bub"), 1);
    h->release();
    ASSERT_TRUE(h->waitUntil([&] { return near(at("shower"), kShowerHome); }, 1.1f));

    // One shower drag: the foam still needs its 101 moving frames.
    grab("shower", kBody);
    wiggle = 0;
    moveFrames(kBody, 2 * 100 - 1);
    EXPECT_GT(alpha("bub"), 0);
    moveFrames(kBody, 2);
    EXPECT_LE(alpha("bub"), 0);
    moveFrames(kBody, 2 * 60);  // two more seconds of rinsing, through the exit
    EXPECT_EQ(drags("cloth"), 1);
    for (const char* s : kSpots) EXPECT_EQ(alpha(s), 1) << s;
    h->release();
    ASSERT_TRUE(h->waitUntil([&] { return near(at("cloth"), {3.64f, -1.81f}); }, 2.1f));

    // One towel drag: a spot takes its 101 moving frames; a dried spot stays
    // dry, and held on after the finish the towel cheers once.
    grab("cloth", kSpot[0]);
    for (int k = 0; k < 5; ++k) dry(k);
    EXPECT_GT(audio.count("pop"), 0);
    moveFrames(kSpot[4], 2 * 60);
    EXPECT_EQ(audio.count("cheer1") + audio.count("cheer2") + audio.count("cheer3"), 1);
    for (const char* s : kSpots) EXPECT_LE(alpha(s), 0) << s;
    h->release();
    EXPECT_EQ(drags("spang") + drags("shower") + drags("cloth"), 3);
}

// The towel over a dry spot calls task19 on every moving frame.
TEST_F(Bath, ADrySpotPopsAgainUnderTheTowel) {
    open();
    toTowel();
    grab("cloth", kSpot[1]);
    dry(1);
    EXPECT_EQ(audio.count("pop"), 1);
    float dried = alpha("o2");
    moveFrames(kSpot[1], 10);
    EXPECT_EQ(audio.count("pop"), 6);
    EXPECT_EQ(alpha("o2"), dried);  // a dry spot is not lowered further
    h->release();
}

// The foam's picture follows its amount: nothing at 0, plainly not done at
// four fifths, all of it full once the foam is full, and gone again when it
// is rinsed off.
TEST_F(Bath, TheFoamLooksFullOnlyWhenItIs) {
    for (float v : {0.0f, -0.005f}) EXPECT_EQ(game::s4_foam::share(v, 0, 9), 0);
    for (float v : {1.0f, 1.005f}) EXPECT_EQ(game::s4_foam::share(v, 8, 9), 1);
    EXPECT_LT(game::s4_foam::share(0.5f, 8, 9), game::s4_foam::share(0.5f, 0, 9));
    open();
    auto puffs = [&](float want) {
        th::Obj bub = obj("bub");
        for (int k = 0; k < bub.childCount(); ++k) EXPECT_EQ(bub.child(k).sprite().color.a, want) << k;
    };
    h->frames(1);
    puffs(0);
    EXPECT_EQ(alpha("lather"), 0);
    toSponge();
    grab("spang", kBody);
    moveFrames(kBody, 2 * 120 - 1);  // from the sponge's 0.2, 120 of the 161 counted frames to full foam
    ASSERT_NEAR(alpha("bub"), 0.8f, 1e-3f);
    EXPECT_LT(alpha("lather"), 0.7f);
    th::Obj bub = obj("bub");
    int grown = 0;
    for (int k = 0; k < bub.childCount(); ++k) grown += bub.child(k).sprite().color.a == 1;
    EXPECT_LE(grown, bub.childCount() / 2) << "most puffs still growing";
    moveFrames(kBody, 2 * 41);
    EXPECT_GE(alpha("bub"), 1);
    EXPECT_EQ(alpha("lather"), 1);
    puffs(1);
    h->release();
    ASSERT_TRUE(h->waitUntil([&] { return drags("shower") == 1 && near(at("shower"), kShowerHome); }, 3));
    puffs(1);
    grab("shower", kBody);
    moveFrames(kBody, 2 * 101 - 1);
    puffs(0);
}

// A finger that stays down after its stage is done: the sponge, the shower
// and the towel leave as they do when let go of in time, and the rest of the
// gesture moves nothing, lifted or not.
TEST_F(Bath, AHandThatStaysOnPastTheStageLetsTheThingGo) {
    struct Case {
        const char* what;
        std::function<void()> before;  // brings the stage in
        const char* name;
        Vec2 where;
        int frames;  // moving frames that end the stage
        bool leftward;
    } cases[] = {
        {"sponge", [&] { toSponge(); }, "spang", kBody, 2 * 161 - 1, false},
        {"shower", [&] { toShower(); }, "shower", kBody, 2 * 101 - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.before();
        grab(c.name, c.where);
        moveFrames(c.where, c.frames);
        moveFrames(c.where, 2 * 60);  // two seconds more, the finger still rubbing
        float x = at(c.name).x;
        EXPECT_TRUE(c.leftward ? x < -7 : x > 7) << "gone, not pulled back under the finger: x=" << x;
        h->release();
        h->wait(1);
        EXPECT_FLOAT_EQ(at(c.name).x, x) << "still gone after the finger lifts";
    }
}

// The autoplay player finishes the scene through the finger alone and the
// "next" button loads index 6, in strict mode.
TEST_F(Bath, AutoplayCompletesTheScene) {
    open();
    ASSERT_TRUE(autoplay::playUntil(*h, 6, 120));
    EXPECT_EQ(e().sceneIndex(), 6);
    EXPECT_EQ(e().log().faults(), 0u);
}

// A child rubs as long on a slow tablet as on a fast screen: the window's
// loop, drawn at 60, 30 or 20 frames a second, with the same hand going round
// in the body area (one touch event a drawn frame), fills the foam in the
// same game time, the 161 moving frames' worth at 60.
TEST_F(Bath, RubbingTakesAsLongAtAnyDisplayRate) {
    std::vector<double> took;
    for (int rate : {60, 30, 20}) {
        SCOPED_TRACE(rate);
        open();
        toSponge();
        th::AppLoop loop(e(), {}, {});
        auto send = [&](th::AppEvent::Kind k, Vec2 w) {
            th::Vec3 p = e().input().camera().worldToScreen({w.x, w.y, 0});
            loop.event({k, 4, {p.x, p.y}, 0, 0});
        };
        send(th::AppEvent::Kind::PointerDown, at("spang"));
        loop.frame(1.0 / rate);
        double from = e().time(), wall = 0;
        while (alpha("bub") < 1 && wall < 30) {
            wall += 1.0 / rate;
            // Round and round, a hand's breadth across, twice a second.
            double turn = 2 * 3.14159265 * 2 * wall;
            send(th::AppEvent::Kind::PointerMove, kBody + Vec2{0.4f * float(std::cos(turn)), 0.3f * float(std::sin(turn))});
            loop.frame(1.0 / rate);
        }
        ASSERT_GE(alpha("bub"), 1);
        took.push_back(e().time() - from);
    }
    EXPECT_NEAR(took[0], 2 * 161 / 60.0, 0.05) << "161 moving frames at 60";
    EXPECT_NEAR(took[1], took[0], 0.05);
    EXPECT_NEAR(took[2], took[0], 0.07);
}

}  // namespace
