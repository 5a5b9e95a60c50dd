// The fish tank scene, played from its real file through the harness: the
// net, the catch and the carry, the hand's drag, the drain and the items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/register.h"
#include "autoplay/player.h"
#include "support/menu_launch.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "scenes/s3/s3.h"
#include "scenes/s3/s3_dec.h"
#include "scenes/s3/s3_drag.h"
#include "shared/services/game_manager.h"
#include "shared/celebration.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

const char* kFish[] = {"f1", "f2", "f3", "f4"};

class FishTank : public support::GameTest {
protected:
    menutest::FakeAudio audio;

    ~FishTank() override { h.reset(); }  // before the sound it plays to

    // A fresh launch straight into the scene, or through the main menu first
    // (so the advert manager of the launch is up).
    void open(bool viaMenu = false, uint64_t seed = 1) {
        th::Harness::Options o;
        o.scene = -1;
        o.seed = seed;
        start(o);
        audio.hear(h->engine());
        if (viaMenu) {
            h->load(0);
            h->frames(2);
        }
        h->load(3);
    }

    GameManager& gm() { return GameManager::Instance(); }
    game::s3& ctrl() { return *e().find("s3").get<game::s3>(); }
    int drags(const char* n) {
        int k = 0;
        for (th::Behaviour* b : obj(n).behaviours()) k += b->className() == "s3_drag";
        return k;
    }
    // Where a finger lands on an object: its collider's middle.
    Vec2 grip(const std::string& n) {
        Obj o = obj(n);
        return o.worldAffine().apply(o.collider()->offset);
    }
    // The hand has come in and can be dragged.
    void handReady() {
        h->frames(1);
        // The fish stand still, out of the net's reach, until a test puts one in it.
        for (const char* f : kFish) {
            th::stopTweens(obj(f));
            obj(f).setPosition({-2.6f, -1.3f, 0});
        }
        ASSERT_TRUE(h->waitUntil([&] { return drags("hand") == 1; }, 2));
    }
    // Presses the hand and carries it (over 20 frames) until the hand itself
    // would stand at `hand`; the finger stays down.
    void holdHandAt(Vec2 hand) {
        Vec2 from = grip("hand");
        h->press(from);
        h->move(from + (hand - at("hand")), 20);
    }
    // Puts a fish (or anything) into the middle of the net's volume.
    void intoNet(const std::string& n) {
        Obj net = obj("h");
        Vec2 bag = net.worldAffine().apply(net.collider()->offset);
        th::stopTweens(obj(n));
        obj(n).setPosition({bag.x, bag.y, 0});
        h->frames(1);
    }
    // A fresh scene played to its last phase: the fish in the bowl, the
    // tank drained, the items waiting to be dragged.
    void toTheItems() {
        open();
        handReady();
        for (const char* f : kFish) obj(f).setParent(obj("bowl"));
        h->frames(1);
        h->tap("w");
        h->wait(3.1f);
    }
    void expectAt(const std::string& n, Vec2 p, float tol = 1e-4f) {
        EXPECT_NEAR(at(n).x, p.x, tol) << n;
        EXPECT_NEAR(at(n).y, p.y, tol) << n;
    }
};

TEST_F(FishTank, StartSetsTheSceneUpAndTheHandComesIn) {
    open();
    // The child counts mean fish and items only.
    for (const char* n : {"bowl", "h", "tub2"}) EXPECT_EQ(obj(n).childCount(), 0) << n;
    EXPECT_EQ(obj("h").parent(), obj("hand"));
    h->frames(1);
    EXPECT_EQ(ctrl().objects.size(), 8u);
    EXPECT_FALSE(obj("w").button().enabled);
    EXPECT_EQ(obj("ww").sprite().color.a, 0);
    for (const char* f : kFish) EXPECT_EQ(e().tweens().count(obj(f)), 1u) << f;
    EXPECT_EQ(drags("hand"), 0);
    h->wait(1.0f);
    expectAt("hand", {game::s3::kHandX, game::s3::kHandInY});
    EXPECT_EQ(drags("hand"), 1);
    EXPECT_EQ(e().tweens().count(obj("hand")), 1u);  // its pulse
    EXPECT_EQ(gm().selected, 0);
}

// One dip catches one fish: with the flag at 0 a fish in the net is ignored,
// after a dip it is caught, and the next fish before another dip is ignored.
TEST_F(FishTank, TheNetCatchesOnlyWhenDippedAndOneFishPerDip) {
    struct Case {
        const char* what;
        bool dip;
        bool caught;
    } cases[] = {{"net out of the tank", false, false}, {"net dipped", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        handReady();
        if (c.dip) {
            holdHandAt({0, -0.5f});
            EXPECT_EQ(gm().selected, 1);
        }
        intoNet("f2");
        if (!c.caught) {
            EXPECT_EQ(obj("f2").parent(), Obj{});
            EXPECT_EQ(drags("hand"), 1);
            EXPECT_EQ(gm().s, "");
            continue;
        }
        EXPECT_EQ(obj("f2").parent(), obj("h"));
        Vec3 hang = obj("f2").localPosition();
        EXPECT_NEAR(hang.x, -0.06f, 1e-5);
        EXPECT_NEAR(hang.y, -0.61f, 1e-5);
        EXPECT_EQ(drags("hand"), 0);
        EXPECT_EQ(gm().selected, 0);
        EXPECT_EQ(gm().s, "f2");
        EXPECT_EQ(ctrl().c, obj("f2"));
        // The finger is still down, but the hand no longer follows it.
        Vec2 hand = at("hand");
        h->move(h->pointerWorld() + Vec2{0.5f, 0.5f}, 1);
        EXPECT_NE(at("hand").x, hand.x + 0.5f);
        // A second fish before the next dip is ignored.
        intoNet("f3");
        EXPECT_EQ(obj("f3").parent(), Obj{});
        EXPECT_EQ(obj("h").childCount(), 1);
        h->release();
    }
}

// A whole catch: the carry, the tip, the pour into the bowl and the way back.
TEST_F(FishTank, ACaughtFishIsCarriedAndTippedIntoTheBowl) {
    open();
    handReady();
    holdHandAt({-1.0f, -0.6f});
    intoNet("f1");
    double caught = e().time();
    h->release();
    h->wait(1.0f);  // the hand swings over to the bowl
    expectAt("hand", {-3.75f, 0.45f}, 1e-3f);
    h->wait(1.0f);  // the net tips, then the pour starts
    EXPECT_NEAR(obj("hand").rotation(), 51.54f, 1e-2);
    EXPECT_EQ(obj("f1").parent(), obj("bowl"));
    EXPECT_EQ(obj("h").childCount(), 0);
    EXPECT_TRUE(h->waitUntil([&] { return drags("hand") == 1; }, 1.2f));  // bin4
    EXPECT_NEAR(e().time() - caught, 3.0, 0.05);
    Vec3 inBowl = obj("f1").localPosition();
    EXPECT_NEAR(inBowl.x, -0.103f, 1e-4);
    EXPECT_NEAR(inBowl.y, 0.1029f, 1e-4);
    EXPECT_NEAR(obj("hand").rotation(), 0, 1e-4);
    EXPECT_EQ(audio.count("fish"), 1);
    h->wait(1.1f);  // the hand springs back over the tank
    expectAt("hand", {game::s3::kHandX, game::s3::kHandBackY}, 1e-3f);
    EXPECT_EQ(gm().selected, 0);
}

// The carry back out of the tank must not dip the net again on its way, from
// anywhere in the rectangle the hand keeps to.
TEST_F(FishTank, TheCarryNeverDipsTheNetAgain) {
    Vec2 corners[] = {{1.0f, 0.44f}, {1.0f, -0.99f}, {-2.4f, 0.44f}, {-2.4f, -0.99f}};
    for (Vec2 c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        open();
        handReady();
        holdHandAt({0, -0.5f});
        h->move(h->pointerWorld() + (c + Vec2{c.x > 0 ? 0.8f : -0.8f, c.y > 0 ? 0.8f : -0.8f} - at("hand")), 20);
        expectAt("hand", c, 1e-4f);
        intoNet("f4");
        h->release();
        bool dipped = false;
        h->waitUntil([&] {
            dipped = dipped || gm().selected != 0;
            return drags("hand") == 1;
        }, 4);
        h->wait(1.2f);
        EXPECT_FALSE(dipped || gm().selected != 0);
        EXPECT_EQ(obj("f4").parent(), obj("bowl"));
    }
}

// The hand's drag: free and snapped to its resting point while the net is out;
// held in the tank's rectangle and left where it is let go once dipped.
TEST_F(FishTank, TheHandIsClampedInTheTankAndSnapsBackOutsideIt) {
    struct Case {
        const char* what;
        Vec2 to;        // where the finger would take the hand
        bool dips;      // the net enters "box" on the way
        Vec2 released;  // where the hand is after release
        int order;
    } cases[] = {
        {"let go above the tank", {-3.0f, 2.2f}, false, {3.92f, -2.47f}, 70},
        {"let go left of everything", {-5.0f, 0.5f}, false, {3.92f, -2.47f}, 70},
        {"into the tank, then far right", {6.0f, -0.5f}, true, {1.0f, -0.5f}, 400},
        {"into the tank, then far down left", {-6.0f, -3.0f}, true, {-2.4f, -0.99f}, 400},
        {"into the tank, then up out of it", {0.0f, 3.0f}, true, {0.0f, 0.44f}, 400},
        {"inside the rectangle", {-0.5f, -0.2f}, true, {-0.5f, -0.2f}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        handReady();
        if (c.dips) {
            holdHandAt({0, -0.5f});
        } else {
            holdHandAt({at("hand").x, 2.2f});
        }
        EXPECT_EQ(gm().selected, c.dips ? 1 : 0);
        EXPECT_EQ(obj("hand").sprite().order, 400);
        EXPECT_EQ(e().tweens().count(obj("hand")), 0u);  // the press stopped the pulse
        h->move(h->pointerWorld() + (c.to - at("hand")), 20);
        h->release();
        expectAt("hand", c.released);
        EXPECT_EQ(obj("hand").position().z, 0);
        EXPECT_EQ(obj("hand").sprite().order, c.order);
        EXPECT_EQ(e().tweens().count(obj("hand")), 1u);  // every release pulses again
    }
}

// Two fish in the net when the tip ends: both go into the bowl, each with its
// own pour, and the hand's step after the pour runs once per fish.
TEST_F(FishTank, TwoFishInTheNetAreBothCarried) {
    open();
    handReady();
    holdHandAt({-1.0f, -0.6f});
    intoNet("f1");
    h->release();
    EXPECT_EQ(e().tweens().count(obj("hand")), 1u);  // the carry
    obj("f3").setParent(obj("h"));                   // a second one, hanging too
    h->wait(2.0f);                                   // carry and tip
    EXPECT_EQ(obj("h").childCount(), 0);
    EXPECT_EQ(obj("f1").parent(), obj("bowl"));
    EXPECT_EQ(obj("f3").parent(), obj("bowl"));
    EXPECT_EQ(e().tweens().count(obj("f1")), 1u);
    EXPECT_EQ(e().tweens().count(obj("f3")), 1u);
    EXPECT_TRUE(h->waitUntil([&] { return drags("hand") == 2; }, 1.2f));
    EXPECT_EQ(audio.count("fish"), 2);
    for (const char* f : {"f1", "f3"}) {
        Vec3 p = obj(f).localPosition();
        EXPECT_NEAR(p.x, -0.103f, 1e-4) << f;
        EXPECT_NEAR(p.y, 0.1029f, 1e-4) << f;
    }
    // The next catch takes every one of the hand's drags away.
    h->wait(1.1f);
    holdHandAt({-1.0f, -0.6f});
    intoNet("f2");
    EXPECT_EQ(drags("hand"), 0);
    h->release();
}

// After the fourth fish the hand is done: bin4 gives it no drag, so a finger
// pressing it in the half second before its delayed exit neither stops
// that exit nor takes the hand into the tank.
TEST_F(FishTank, TheHandIsNotDraggableOnceTheFourthFishIsIn) {
    open();
    handReady();
    for (const char* f : {"f1", "f2", "f3"}) obj(f).setParent(obj("bowl"));
    holdHandAt({-1.0f, -0.6f});
    intoNet("f4");
    h->release();
    ASSERT_TRUE(h->waitUntil([&] { return audio.count("fish") == 1; }, 3.5f));  // bin4
    EXPECT_FALSE(ctrl().fishclear);
    EXPECT_EQ(drags("hand"), 0);
    Vec2 from = grip("hand");
    h->press(from);
    h->move(from + (Vec2{-1.0f, -0.6f} - at("hand")), 10);
    h->release();
    EXPECT_EQ(gm().selected, 0);
    h->wait(2.0f);
    expectAt("hand", {8, 5}, 1e-3f);
    EXPECT_EQ(drags("hand"), 0);
}

// The fish step: in the first frame with exactly four children in the bowl,
// and once.
TEST_F(FishTank, TheFishStepFiresOnceAtExactlyFourInTheBowl) {
    open();
    handReady();
    Obj bowl = obj("bowl");
    struct Step {
        const char* add;  // put into the bowl (or, with a '-', taken out of it)
        bool fires;
    } steps[] = {{"f1", false}, {"f2", false}, {"f3", false}, {"d1", true}, {"f4", false}, {"-d1", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.add);
        if (s.add[0] == '-') obj(s.add + 1).setParent(Obj{});
        else obj(s.add).setParent(bowl);
        obj("w").button().enabled = false;  // so a second firing would show
        h->frames(1);
        EXPECT_EQ(obj("w").button().enabled, s.fires);
        EXPECT_EQ(obj("i").sprite().color.a, (s.fires || !ctrl().fishclear) ? 1.f : 0.f);
        if (s.fires) {
            EXPECT_FALSE(ctrl().fishclear);
        }
    }
    // The table goes aside after a second, the hand off screen after 1.5 s.
    Vec2 table = at("table");
    h->wait(2.6f);
    Vec3 t = obj("table").localPosition();
    EXPECT_NEAR(t.x, -8.8f, 1e-3);
    EXPECT_NEAR(t.y, -2.199f, 1e-3);
    EXPECT_NE(at("table").x, table.x);
    expectAt("hand", {8, 5}, 1e-3f);
}

// The finish: the first frame with exactly eight children in the tub, once;
// it does not need the earlier phases.
TEST_F(FishTank, TheFinishFiresOnceAtExactlyEightInTheTub) {
    open(true);
    h->frames(1);
    Obj tub = obj("tub2");
    auto videoAsks = [&] {
        int n = 0;
        for (auto& c : e().services().calls()) n += c.op == "videoReady";
        return n;
    };
    for (int k = 1; k <= 7; ++k) obj("d" + std::to_string(k)).setParent(tub);
    h->frames(1);
    EXPECT_TRUE(ctrl().decclear);
    EXPECT_EQ(videoAsks(), 0);
    obj("d8").setParent(tub);
    h->frames(1);
    EXPECT_FALSE(ctrl().decclear);
    EXPECT_EQ(videoAsks(), 1);
    for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
    EXPECT_EQ(audio.count("cheer1") + audio.count("cheer2") + audio.count("cheer3"), 1);
    obj("f1").setParent(tub);  // nine
    h->frames(1);
    obj("f1").setParent(Obj{});  // eight again
    h->frames(1);
    EXPECT_EQ(videoAsks(), 1);
    h->wait(1.0f);
    expectAt("next", game::kNextStop, 1e-3f);
    EXPECT_EQ(e().tweens().count(obj("next")), 2u);  // its pulse, and the rocking the scene file gives it
    h->tap("next");
    h->frames(1);
    EXPECT_EQ(e().sceneIndex(), 4);
}

// The drain: the tap only after the fish step, and once.
TEST_F(FishTank, TheTapDrainsTheTankOnceAndTheItemsWakeUp) {
    open();
    handReady();
    // The drain button looks spent until it can be pressed, and again once used.
    auto bright = [&] { return obj("w").sprite().color.a == 1; };
    EXPECT_FALSE(bright());
    h->tap("w");
    EXPECT_FALSE(obj("tap").soundPlaying());  // not live yet
    for (const char* f : kFish) obj(f).setParent(obj("bowl"));
    h->frames(2);
    EXPECT_TRUE(bright());
    h->tap("w");
    EXPECT_TRUE(obj("tap").soundPlaying());
    h->frames(1);
    EXPECT_FALSE(bright());
    EXPECT_FALSE(obj("w").button().enabled);
    EXPECT_EQ(obj("i").sprite().color.a, 0);
    EXPECT_EQ(obj("ww").sprite().color.a, 1);
    EXPECT_EQ(obj("wateer").sprite().color.a, 0);
    h->wait(1.5f);
    EXPECT_NEAR(obj("water").scale().y, 0.5f, 0.02f);
    obj("w").button().enabled = true;  // even if it woke again, it is once-only
    h->tap("w");
    EXPECT_EQ(audio.count("fill"), 1);
    h->wait(1.55f);
    EXPECT_EQ(obj("water").scale().y, 0);
    EXPECT_FALSE(obj("tap").soundPlaying());
    for (Obj item : ctrl().objects) {
        EXPECT_EQ(item.sprite().color.a, 1) << item.name();
        EXPECT_NE(item.get<game::s3_dec>(), nullptr) << item.name();
        EXPECT_EQ(e().tweens().count(item), 1u) << item.name();
    }
    h->wait(1.0f);
    expectAt("tub2", {-3.85f, -2.199f}, 1e-3f);
}

// An item after the drain: placed the moment it comes near "o" (the family's
// open square), else back to where its drag began.
TEST_F(FishTank, ItemsGoIntoTheTubOnlyFromTheSpotAndElseBack) {
    // The tub's opening as a child sees it: the middle of its rim, 0.36 of
    // the picture's height above the tub's middle (its art is 1.3 high).
    auto opening = [&] { return at("tub2") + Vec2{0, 0.36f * 1.3f / 2 * obj("tub2").scale().y}; };
    struct Case {
        const char* what;
        Vec2 off;  // from "o" (or the tub's opening), where the item is let go
        bool placed;
        bool fromOpening = false;
    } cases[] = {
        {"far from the spot", {3.0f, 1.0f}, false},
        {"just right of the square", {0.45f, 0}, false},
        {"just below the square", {0, -0.45f}, false},
        {"inside the square's corner", {0.35f, -0.35f}, true},
        {"on the spot", {0, 0}, true},
        {"into the tub's opening", {0, 0}, true, true},
        {"into the opening, off its middle", {-0.3f, -0.1f}, true, true},
        {"above the tub", {0, 0.6f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toTheItems();
        Obj item = obj("d3");
        ASSERT_NE(item.get<game::s3_dec>(), nullptr);
        Vec3 home = item.position();
        int sort = item.sprite().order;
        Vec2 from = grip("d3");
        h->wait(1.0f);  // the tub has sprung in
        Vec2 o = c.fromOpening ? opening() : at("o");
        float spot = obj("o").sprite().color.a;
        h->press(from);
        EXPECT_EQ(obj("ii").sprite().color.a, 1);
        // Up or down to the end point's height first, then across, so the
        // path itself never passes closer than the end point does.
        Vec2 start = at("d3");
        Vec2 corner{start.x, o.y + c.off.y};
        h->move(from + (corner - start), 15);
        h->move(from + (o + c.off - start), 15);
        EXPECT_EQ(item.parent() == obj("tub2"), c.placed);
        h->release();
        EXPECT_EQ(obj("ii").sprite().color.a, 0);
        if (c.placed) {
            EXPECT_EQ(item.sprite().color.a, 0);
            EXPECT_EQ(obj("o").sprite().color.a, 0);
            EXPECT_EQ(item.get<game::s3_dec>(), nullptr);
            EXPECT_EQ(e().tweens().count(item), 0u);
            EXPECT_EQ(obj("tub2").childCount(), 1);
            EXPECT_TRUE(obj("f111").particlesPlaying());
        } else {
            EXPECT_EQ(item.position(), home);
            EXPECT_EQ(item.sprite().order, sort);
            EXPECT_EQ(obj("o").sprite().color.a, spot);
            EXPECT_EQ(obj("tub2").childCount(), 0);
        }
    }
}

// The items stand close and pulse: a press on what shows of one lifts that
// one (the rock, not the log drawn over its side), at any moment of the pulse.
TEST_F(FishTank, APressLiftsTheItemWhosePictureIsUnderTheFinger) {
    // Each picture's drawn box at scale 1 (its art without the faint shadow):
    // size and middle, from the item's position.
    struct Picture {
        const char* name;
        Vec2 size, mid;
    } pictures[] = {{"d1", {0.86f, 0.75f}, {0, -0.055f}}, {"d2", {0.60f, 0.88f}, {0.02f, -0.02f}},
                    {"d3", {0.74f, 0.64f}, {0, 0.02f}},    {"d4", {0.74f, 0.68f}, {0, -0.01f}},
                    {"d5", {0.88f, 0.68f}, {0, -0.02f}},   {"d6", {0.54f, 0.90f}, {0, 0.01f}},
                    {"d7", {0.88f, 0.56f}, {0.01f, 0}},    {"d8", {0.96f, 0.46f}, {0, 0.01f}}};
    toTheItems();
    auto box = [&](const Picture& p, Vec2& lo, Vec2& hi) {
        Vec3 sc = obj(p.name).scale();
        Vec2 c = at(p.name) + Vec2{p.mid.x * sc.x, p.mid.y * sc.y};
        Vec2 half{p.size.x * sc.x / 2, p.size.y * sc.y / 2};
        lo = c - half;
        hi = c + half;
    };
    for (float moment : {0.0f, 0.45f, 0.9f}) {  // rest, mid-pulse, largest
        h->wait(moment);
        for (size_t i = 0; i < std::size(pictures); ++i) {
            Vec2 lo, hi;
            box(pictures[i], lo, hi);
            for (float fx : {0.2f, 0.5f, 0.8f})
                for (float fy : {0.2f, 0.5f, 0.8f}) {
                    Vec2 p{lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy};
                    // Not where a picture drawn later lies over this one.
                    bool covered = false;
                    for (size_t j = i + 1; j < std::size(pictures); ++j) {
                        Vec2 l2, h2;
                        box(pictures[j], l2, h2);
                        covered = covered || (p.x > l2.x && p.x < h2.x && p.y > l2.y && p.y < h2.y);
                    }
                    if (covered) continue;
                    h->press(p);
                    EXPECT_EQ(e().input().heldObject(), obj(pictures[i].name))
                        << pictures[i].name << " at (" << p.x << ", " << p.y << "), t=" << e().time();
                    h->release();
                }
        }
    }
}

// Dipping again while armed only arms again and puts the net back in the hand.
TEST_F(FishTank, TheNetDippingAgainOnlyArmsItAgain) {
    open();
    handReady();
    holdHandAt({0, -0.5f});
    ASSERT_EQ(gm().selected, 1);
    h->move(h->pointerWorld() + (Vec2{0, 0.44f} - at("hand")), 20);  // up: the net leaves "box", the hand stays in the rectangle
    obj("h").setLocalPosition({0.9f, 0.3f, 0});
    h->frames(1);
    h->move(h->pointerWorld() + (Vec2{-0.5f, -0.6f} - at("hand")), 20);
    EXPECT_EQ(gm().selected, 1);
    Vec3 net = obj("h").localPosition();
    EXPECT_NEAR(net.x, 1.05f, 1e-5);
    EXPECT_NEAR(net.y, 0.144f, 1e-5);
    EXPECT_EQ(drags("hand"), 1);
    EXPECT_EQ(obj("h").childCount(), 0);
    EXPECT_EQ(gm().s, "");
    h->release();
}

// Only a fish is caught by the armed net; anything else is ignored.
TEST_F(FishTank, TheArmedNetCatchesOnlyFish) {
    open();
    handReady();
    holdHandAt({0, -0.5f});
    intoNet("d2");  // an old decoration
    EXPECT_EQ(obj("d2").parent(), Obj{});
    EXPECT_EQ(gm().selected, 1);
    intoNet("f4");
    EXPECT_EQ(obj("f4").parent(), obj("h"));
    EXPECT_EQ(gm().selected, 0);
    EXPECT_EQ(gm().s, "f4");
    h->release();
}

// A reference the controller holds goes "nothing" with its object; the chain
// then finds no fish to pour and nothing breaks.
TEST_F(FishTank, AHeldFishThatIsGoneBecomesNothing) {
    open();
    handReady();
    holdHandAt({0, -0.5f});
    intoNet("f1");
    h->release();
    auto& c = ctrl().c;
    EXPECT_EQ(c, obj("f1"));
    obj("f1").destroy();
    h->wait(3.0f);
    EXPECT_FALSE(c);
    EXPECT_FALSE(e().tryFind("f1"));
    EXPECT_EQ(obj("bowl").childCount(), 0);
    EXPECT_EQ(obj("h").childCount(), 0);
}

TEST_F(FishTank, AutoplayCatchesDrainsClearsAndGoesOn) {
    open();
    ASSERT_TRUE(autoplay::playUntil(*h, 4, 240));
    EXPECT_EQ(e().sceneName(), "mini");
    EXPECT_EQ(gm().selected, 0);
}

}  // namespace
