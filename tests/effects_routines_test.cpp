// Blinking, the finger-turned dial and the scrollers, played in the effects fixture scene.
#include <cmath>
#include <functional>
#include <vector>

#include "expect_near.h"
#include "effects_fixture.h"
#include "platform/input/input.h"

using effects_test::angleDiff;
using effects_test::Effects;
using effects_test::kFrame;
using effects_test::kScene;
using th::Obj;
using th::Vec2;
using th::Vec3;

namespace {


// ---- BlinkEffect -----------------------------------------------------------------

TEST_F(Effects, BlinkHidesInItsFirstFrameAndBlinksForItsOwnRandomSpells) {
    th::Harness h(reg, opts());
    auto& e = h.engine();
    Obj a = e.find("blinkA"), b = e.find("blinkB");
    EXPECT_EQ(a.sprite().color, (th::Color{0, 1, 0, 1}));  // the scene's colour until it starts
    h.frames(1);
    EXPECT_EQ(a.sprite().color, th::kHidden);
    EXPECT_EQ(b.sprite().color, th::kHidden);

    struct Track {
        Obj o;
        effects::BlinkEffect* fx;
        th::Color last;
        double since;
        float waited;  // the draw the current spell waits for
        std::vector<double> spells;
        std::vector<double> changes;
    };
    std::vector<Track> tracks;
    for (Obj o : {a, b})
        tracks.push_back({o, o.get<effects::BlinkEffect>(), th::kHidden, e.time(), o.get<effects::BlinkEffect>()->time,
                          {}, {}});

    int differing = 0;
    for (int f = 0; f < 20 * 60; ++f) {
        h.frames(1);
        for (auto& t : tracks) {
            th::Color c = t.o.sprite().color;
            ASSERT_TRUE(c == th::kHidden || c == th::kShown);
            if (c == t.last) continue;
            double len = e.time() - t.since;
            // A spell lasts its draw, rounded up to whole frames, and at least one frame.
            EXPECT_GE(len, t.waited - 1e-5);
            EXPECT_LE(len, t.waited + kFrame + 1e-5);
            EXPECT_GE(len, kFrame - 1e-5);
            t.spells.push_back(len);
            t.changes.push_back(e.time());
            t.last = c;
            t.since = e.time();
            t.waited = t.fx->time;
            EXPECT_GE(t.waited, 1.0f / 6);  // never more than three flashes a second
            EXPECT_LE(t.waited, 1.0f);
        }
        if (a.sprite().color != b.sprite().color) ++differing;
    }
    for (auto& t : tracks) {
        ASSERT_GE(t.spells.size(), 20u) << t.o.name();
        double sum = 0, shortest = 2, longest = 0;
        for (double s : t.spells) {
            sum += s;
            shortest = std::min(shortest, s);
            longest = std::max(longest, s);
        }
        // Uniform draws from a sixth of a second to 1: short and long ones both.
        EXPECT_NEAR(sum / double(t.spells.size()), 0.58, 0.2) << t.o.name();
        EXPECT_GE(shortest, 1.0 / 6 - 1e-5) << t.o.name();
        EXPECT_LT(shortest, 0.4) << t.o.name();
        EXPECT_GT(longest, 0.75) << t.o.name();
    }
    EXPECT_NE(tracks[0].changes, tracks[1].changes);
    EXPECT_GT(differing, 60);
}

TEST_F(Effects, BlinkStartsHiddenWhenItsObjectIsActivatedLaterAndStopsWithIt) {
    th::Harness h(reg, opts());
    auto& e = h.engine();
    h.wait(1.5f);
    Obj late = e.find("blinkLate");
    EXPECT_EQ(late.sprite().color, th::kShown);
    late.setActive(true);
    h.frames(1);
    EXPECT_EQ(late.sprite().color, th::kHidden);

    // Deactivated, its routine ends: the colour stays as it was left.
    Obj a = e.find("blinkA");
    a.setActive(false);
    th::Color left = a.sprite().color;
    h.wait(3);
    EXPECT_EQ(a.sprite().color, left);
}

// ---- ReadyEffect -----------------------------------------------------------------

TEST_F(Effects, ReadyKeepsItsColourAFifthOfASecondThenShowsAndHidesOnTheBeat) {
    th::Harness h(reg, opts());
    auto& e = h.engine();
    Obj o = e.find("ready");
    const th::Color scene{1, 0.5f, 0, 1};
    h.frames(1);
    double t0 = e.time();
    struct Change {
        double at;
        th::Color to;
    };
    std::vector<Change> seen;
    th::Color last = o.sprite().color;
    EXPECT_EQ(last, scene);
    while (e.time() < t0 + 1.3) {
        h.frames(1);
        if (o.sprite().color != last) {
            last = o.sprite().color;
            seen.push_back({e.time() - t0, last});
        }
    }
    const Change want[] = {{0.2, th::kShown}, {0.4, th::kHidden}, {0.6, th::kShown},
                           {0.8, th::kHidden}, {1.0, th::kShown}, {1.2, th::kHidden}};
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].at, want[i].at, kFrame / 2) << i;
        EXPECT_EQ(seen[i].to, want[i].to) << i;
    }
}

// ---- RotateAxix ------------------------------------------------------------------

TEST_F(Effects, DialDoesNotJumpAtThePressAndTurnsWithThePointer) {
    th::Harness h(reg, opts());
    auto& e = h.engine();
    h.frames(1);
    Obj dial = e.find("dial");
    auto* fx = dial.get<effects::RotateAxix>();
    const Vec2 c{3, -1.5f};

    // Presses one after another on the same dial; each starts where the last left it.
    struct Case {
        Vec2 grip;   // press point, from the centre
        float turn;  // degrees the pointer then goes round the centre (counter-clockwise +)
    } cases[] = {
        {{0.6f, 0}, 40},      {{0, 0.6f}, -70},    {{-0.5f, -0.3f}, 200},
        {{0.2f, 0.5f}, -135}, {{0.05f, -0.7f}, 15}, {{-0.4f, 0.4f}, -300},
    };
    for (auto& k : cases) {
        float r0 = dial.rotation();
        h.press(c + k.grip);
        ASSERT_EQ(e.input().heldObject(), dial);
        float gripAngle = std::atan2(k.grip.y, k.grip.x) * 180 / 3.14159265f;
        EXPECT_NEAR(angleDiff(fx->baseAngle, gripAngle - r0), 0, 0.05f);
        h.frames(5);  // held still
        EXPECT_NEAR(angleDiff(dial.rotation(), r0), 0, 0.05f) << "jumped at the press";

        // Round the centre in small steps, then straight out: only the direction counts.
        const int steps = 24;
        float radius = std::hypot(k.grip.x, k.grip.y);
        for (int i = 1; i <= steps; ++i) {
            float a = (gripAngle + k.turn * float(i) / steps) * 3.14159265f / 180;
            h.move(c + Vec2{std::cos(a), std::sin(a)} * radius);
            EXPECT_NEAR(angleDiff(dial.rotation(), r0 + k.turn * float(i) / steps), 0, 0.1f) << i;
        }
        float a = (gripAngle + k.turn) * 3.14159265f / 180;
        h.move(c + Vec2{std::cos(a), std::sin(a)} * (radius * 2.5f), 4);
        EXPECT_NEAR(angleDiff(dial.rotation(), r0 + k.turn), 0, 0.1f);
        h.release();
        EXPECT_NEAR(angleDiff(dial.rotation(), r0 + k.turn), 0, 0.1f);
    }
}

// ---- Done_BGScroller ---------------------------------------------------------------

TEST_F(Effects, BGScrollerRunsLeftOnTheClockSinceLaunchAndWraps) {
    // Frames played before the scene loads count: the clock runs from launch.
    struct Case {
        int framesBefore;  // before the scene loads
        int framesAfter;   // after, the first of them its start
        float x;           // 1.5 units/s wrapped at 4, from x 0
    } cases[] = {
        {0, 1, -0.025f},    // 1/60 s
        {0, 60, -1.5f},     // 1 s
        {0, 170, -0.25f},   // 2.833 s: 4.25 wrapped
        {0, 400, -2.0f},    // 6.667 s: 10 wrapped
        {90, 1, -2.275f},   // 1.517 s, though the scene is one frame old
        {240, 30, -2.75f},  // 4.5 s: 6.75 wrapped
    };
    for (auto& k : cases) {
        th::Harness h(reg, opts(-1));
        h.frames(k.framesBefore);
        h.load(kScene);
        h.frames(k.framesAfter);
        Obj o = h.engine().find("clouds");
        expectNear(o.position(), {k.x, -2, 1}, 2e-4f);
        expectNear(h.engine().find("stillClouds").position(), {1, -2.5f, 0});
    }
}

TEST_F(Effects, BGScrollerJumpsBackByOneTileAndStandsStillAtSpeedZero) {
    th::Harness h(reg, opts());
    auto& e = h.engine();
    Obj o = e.find("clouds"), still = e.find("stillClouds");
    h.frames(1);
    int jumps = 0;
    float last = o.position().x;
    for (int f = 0; f < 8 * 60; ++f) {
        h.frames(1);
        float x = o.position().x;
        EXPECT_GT(x, -4.0f);
        EXPECT_LE(x, 0.0f);
        if (x > last) {
            ++jumps;
            EXPECT_NEAR(x - last, 4 - 1.5f * kFrame, 1e-3f);
        } else {
            EXPECT_NEAR(last - x, 1.5f * kFrame, 1e-3f);
        }
        last = x;
        expectNear(still.position(), {1, -2.5f, 0});
    }
    EXPECT_EQ(jumps, 3);  // 12 units scrolled in 8 s
}

TEST_F(Effects, BGScrollerWithoutATileSizeIsASceneFaultAndStaysPut) {
    th::Harness h(reg, opts(kScene, false));
    Obj o = h.engine().find("clouds");
    o.get<effects::Done_BGScroller>()->tileSizeZ = 0;
    uint64_t before = h.engine().log().faults();
    h.frames(30);
    expectNear(o.position(), {0, -2, 1});
    EXPECT_EQ(h.engine().log().faults(), before + 1);  // logged once, not every frame
}

// ---- ScrollScript --------------------------------------------------------------------

TEST_F(Effects, ScrollScriptDriftsAlongItsOwnAxes) {
    th::Harness h(reg, opts());
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 perSecond;  // in the world
    } cases[] = {
        {"drift", {0, 1, 0}, {-3, 0, 0}},       // the initial values: left at 3 units a second
        {"driftTurned", {0, -1, 0}, {2, 1, 0}}, // (1, -2) along axes turned 90 degrees; scale 3 plays no part
    };
    h.frames(90);
    for (auto& k : cases)
        expectNear(h.engine().find(k.name).position(), k.from + k.perSecond * 1.5f, 1e-3f);
}

// ---- bgScrollling ------------------------------------------------------------------

float expectedOffset(double t) { return float(t * 0.25 - std::floor(t * 0.25)); }

struct Water : Effects {
    const Vec2 found{0.3f, 0.7f};  // the material's offset before the scene
    std::unique_ptr<th::Harness> h;
    void SetUp() override {
        h = std::make_unique<th::Harness>(reg, opts(-1));
        h->engine().setMaterialOffset("waves", found);
        h->load(kScene);
    }
    th::Engine& e() { return h->engine(); }
    Vec2 offset() { return e().materialOffset("waves"); }
};

TEST_F(Water, ScrollsTheSharedMaterialOnTheClockAndLightsItsParticles) {
    h->frames(1);
    EXPECT_EQ(e().find("water").get<effects::bgScrollling>()->savedOffset, found);
    for (const char* name : {"collision", "partical1"}) {
        Obj p = e().find(name);
        ASSERT_TRUE(p.particles()) << name;
        EXPECT_EQ(p.particles()->order, 50) << name;
        EXPECT_TRUE(p.particlesPlaying()) << name;
    }
    // A quarter of a texture width a second, wrapped at one; y stays 0.
    struct Sample {
        int frames;  // since launch
        float x;
    } samples[] = {{1, 0.25f / 60}, {60, 0.25f}, {180, 0.75f}, {240, 0}, {300, 0.25f}, {630, 0.625f}};
    int at = 1;
    for (auto& s : samples) {
        h->frames(s.frames - at);
        at = s.frames;
        EXPECT_NEAR(std::fmod(offset().x + 0.5f, 1.0f) - 0.5f, std::fmod(s.x + 0.5f, 1.0f) - 0.5f, 1e-4f) << s.frames;
        EXPECT_GE(offset().x, 0.0f);
        EXPECT_LT(offset().x, 1.0f);
        EXPECT_EQ(offset().y, 0.0f);
    }
}

TEST_F(Water, PutsTheMaterialBackHoweverItStops) {
    struct Case {
        const char* how;
        std::function<void(th::Harness&)> stop;
    } cases[] = {
        {"deactivated", [](th::Harness& h) { h.engine().find("water").setActive(false); }},
        {"parent deactivated",
         [](th::Harness& h) {
             Obj pond = h.engine().create("pond");
             h.engine().find("water").setParent(pond);
             pond.setActive(false);
         }},
        {"removed", [](th::Harness& h) { h.engine().find("water").remove<effects::bgScrollling>(); }},
        {"destroyed", [](th::Harness& h) { h.engine().find("water").destroy(); }},
        {"scene reloaded", [](th::Harness& h) { h.load(kScene); }},
    };
    for (auto& k : cases) {
        SetUp();
        h->frames(200);
        ASSERT_NE(offset(), found);
        k.stop(*h);
        EXPECT_EQ(offset(), found) << k.how;
        h->frames(20);
        if (std::string(k.how) != "scene reloaded") {
            EXPECT_EQ(offset(), found) << k.how;
        }
    }
    // A fresh scene finds the material as the last one left it, and keeps that.
    SetUp();
    h->frames(100);
    h->load(kScene);
    h->frames(100);
    EXPECT_EQ(e().find("water").get<effects::bgScrollling>()->savedOffset, found);
}

TEST_F(Water, StoppedBeforeItStartedLeavesTheMaterialAlone) {
    e().find("water").setActive(false);
    EXPECT_EQ(offset(), found);
    h->frames(1);
    EXPECT_EQ(offset(), found);
}

TEST_F(Water, EnabledAgainItScrollsFromTheCurrentTime) {
    Obj water = e().find("water");
    h->frames(30);
    water.setActive(false);
    EXPECT_EQ(offset(), found);
    h->frames(111);  // 2.35 s since launch when it comes back
    water.setActive(true);
    h->frames(1);
    EXPECT_NEAR(offset().x, expectedOffset(e().time()), 1e-5f);
    EXPECT_NEAR(offset().x, 0.5875f + 0.25f / 60, 1e-4f);
    EXPECT_EQ(offset().y, 0.0f);
    // It keeps the offset it found first, not one it wrote itself.
    water.setActive(false);
    EXPECT_EQ(offset(), found);
}

}  // namespace
