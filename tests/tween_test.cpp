// Tweens: values over time, replacement and drop, stop, destruction, and the
// things completions may do while the tween step is running.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expect_near.h"
#include "platform/engine.h"
#include "platform/tween/tweens.h"

using th::Ease;
using th::Loop;
using th::Obj;
using th::TweenRequest;
using th::Vec3;
namespace Tw = th::Tw;

namespace {

// Sixty steps make one second, so the frame numbers below are sixtieths of a second: a half-second
// delay ends at frame 30.
constexpr float kDt = 1.0f / 60.0f;

// Completions heard, as "object:method", in order.
std::vector<std::string>& heard() {
    // Shared by all worlds in the process; the World constructor empties it.
    static std::vector<std::string> h;
    return h;
}

// Receives completions by method name and logs them. A test can hang code on "a" or on the update,
// to act while the engine is in the middle of a frame.
class Hook : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<Hook>& c) {
        c.method("a", &Hook::a).method("b", &Hook::b);
    }
    void a() {
        // Logged before the extra code runs, so a completion set off inside it comes later in the
        // list, as in "first:a", "first:b". It also means the name is read before that code may
        // destroy the object.
        hear("a");
        if (then) then();
    }
    void b() { hear("b"); }
    void update() override {
        if (each) each();
    }
    std::function<void()> then;  // runs inside completion "a"
    std::function<void()> each;  // runs in every update

private:
    void hear(const char* m) {
        heard().push_back(object().name() + ":" + m);
    }
};

th::Registry makeRegistry() {
    th::Registry r;
    r.add<Hook>("Hook");
    return r;
}

// One engine with a controller object that hears completions. Members are built in the order they
// are declared, and each needs the one before it: the engine takes the registry, ctl comes from
// the engine, and hook sits on ctl. Moving a line here would use something not yet built.
struct World {
    th::Registry& reg;
    th::Engine engine{reg, {}};
    Obj ctl = engine.create("ctl");
    Hook* hook = ctl.add<Hook>();
    explicit World(th::Registry& r) : reg(r) { heard().clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
    }
    // The object gets a Hook of its own, so a tween can name it as the target of its completion.
    Obj make(const std::string& name, Vec3 pos = {}) {
        Obj o = engine.create(name);
        o.setPosition(pos);
        o.add<Hook>();
        return o;
    }
    th::Tweens& tweens() { return engine.tweens(); }
};

// Wide enough for samples written with three decimals, such as 3.933 for 4 * 59 / 60.
constexpr float kTol = 2e-3f;  // what the tests allow a tweened value

struct TweenTest : ::testing::Test {
    // Worlds keep a reference to this registry. It belongs to the fixture, so it is still there
    // when a world in the test body is torn down.
    th::Registry reg = makeRegistry();
};

// ---- ease curves against the standard equations ---------------------------

struct EaseRow {
    Ease ease;
    float at[5];  // at t = 0.1, 0.25, 0.5, 0.75, 0.9
};
// Worked out with the original (t, b, c, d) form of the equations, d = 2, b = 3, c = -4.
const EaseRow kEaseRows[] = {
    {Ease::Linear, {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}},
    {Ease::InQuad, {0.01f, 0.0625f, 0.25f, 0.5625f, 0.81f}},
    {Ease::OutQuad, {0.19f, 0.4375f, 0.75f, 0.9375f, 0.99f}},
    {Ease::InOutQuad, {0.02f, 0.125f, 0.5f, 0.875f, 0.98f}},
    {Ease::InCubic, {0.001f, 0.015625f, 0.125f, 0.421875f, 0.729f}},
    {Ease::OutCubic, {0.271f, 0.578125f, 0.875f, 0.984375f, 0.999f}},
    {Ease::InOutCubic, {0.004f, 0.0625f, 0.5f, 0.9375f, 0.996f}},
    {Ease::InQuart, {0.0001f, 0.00390625f, 0.0625f, 0.3164062f, 0.6561f}},
    {Ease::OutQuart, {0.3439f, 0.6835938f, 0.9375f, 0.9960938f, 0.9999f}},
    {Ease::InOutQuart, {0.0008f, 0.03125f, 0.5f, 0.96875f, 0.9992f}},
    {Ease::InQuint, {1e-05f, 0.0009765625f, 0.03125f, 0.2373047f, 0.59049f}},
    {Ease::OutQuint, {0.40951f, 0.7626953f, 0.96875f, 0.9990234f, 0.99999f}},
    {Ease::InOutQuint, {0.00016f, 0.015625f, 0.5f, 0.984375f, 0.99984f}},
    {Ease::InSine, {0.01231166f, 0.07612047f, 0.2928932f, 0.6173166f, 0.8435655f}},
    {Ease::OutSine, {0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f}},
    {Ease::InOutSine, {0.02447174f, 0.1464466f, 0.5f, 0.8535534f, 0.9755283f}},
    {Ease::InExpo, {0.001953125f, 0.005524272f, 0.03125f, 0.1767767f, 0.5f}},
    {Ease::OutExpo, {0.5f, 0.8232233f, 0.96875f, 0.9944757f, 0.9980469f}},
    {Ease::InOutExpo, {0.001953125f, 0.015625f, 0.5f, 0.984375f, 0.9980469f}},
    {Ease::InCirc, {0.005012563f, 0.03175416f, 0.1339746f, 0.3385622f, 0.5641101f}},
    {Ease::OutCirc, {0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f}},
    {Ease::InOutCirc, {0.01010205f, 0.0669873f, 0.5f, 0.9330127f, 0.9898979f}},
    {Ease::InBack, {-0.01431422f, -0.06413656f, -0.0876975f, 0.1825903f, 0.591172f}},
    {Ease::OutBack, {0.408828f, 0.8174097f, 1.087697f, 1.064137f, 1.014314f}},
    {Ease::InOutBack, {-0.03751855f, -0.09968184f, 0.5f, 1.099682f, 1.037519f}},
    {Ease::InElastic, {0.001953125f, -0.005524272f, -0.015625f, 0.08838835f, -0.25f}},
    {Ease::OutElastic, {1.25f, 0.9116117f, 1.015625f, 1.005524f, 0.9980469f}},
    {Ease::InOutElastic, {0.0003391566f, 0.01196944f, 0.5f, 0.9880306f, 0.9996608f}},
    {Ease::InBounce, {0.011875f, 0.02734375f, 0.234375f, 0.5273438f, 0.924375f}},
    {Ease::OutBounce, {0.075625f, 0.4726562f, 0.765625f, 0.9726562f, 0.988125f}},
    {Ease::InOutBounce, {0.03f, 0.1171875f, 0.5f, 0.8828125f, 0.97f}},
};

TEST(Ease, EveryCurveMatchesTheStandardEquations) {
    // An ease added to the engine without a row here fails at this point instead of going
    // untested.
    ASSERT_EQ(std::size(kEaseRows), size_t(th::kEaseCount));
    const float ts[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
    for (const auto& row : kEaseRows) {
        SCOPED_TRACE(std::string(th::easeName(row.ease)));
        // Both ends are checked for every curve, also those that leave the range 0 to 1 in
        // between, such as the back and elastic ones. A tween relies on this to start and finish
        // on its exact values.
        EXPECT_NEAR(th::ease(row.ease, 0), 0, 1e-6);
        EXPECT_NEAR(th::ease(row.ease, 1), 1, 1e-6);
        // The tolerance is tight because the table holds about seven digits, close to what a float
        // can carry.
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(th::ease(row.ease, ts[i]), row.at[i], 2e-6) << "t=" << ts[i];
        Ease back;
        // Turns the name back into the ease, which fails if two curves share a name or a name is
        // missing from the lookup.
        ASSERT_TRUE(th::easeFromName(th::easeName(row.ease), back));
        EXPECT_EQ(back, row.ease);
    }
    Ease none;
    EXPECT_FALSE(th::easeFromName("wobble", none));
}

// ---- values at chosen times ------------------------------------------------

enum class Watch { World, Local, Scale, Angle };

struct ValueCase {
    const char* name;
    // May be null, which leaves the object at position 0, scale 1 and angle 0.
    std::function<void(World&, Obj)> prepare;  // the object's state before the request
    std::function<TweenRequest(Obj)> request;
    Watch watch;
    // Frames count from the request and must rise, since the test steps by the difference to the
    // sample before. Frame 0 is read straight after the request, before any step.
    std::vector<std::pair<int, Vec3>> samples;  // frames after the request -> value (angle in x)
};

// Reads the one property a case is about. World and Local differ as soon as the object has a
// parent, and an angle goes into x so that one comparison serves all four.
Vec3 watched(Obj o, Watch w) {
    switch (w) {
    case Watch::World: return o.position();
    case Watch::Local: return o.localPosition();
    case Watch::Scale: return o.scale();
    // The angle is read back between 0 and 360, so an object turned to -54 shows 306.
    case Watch::Angle: return {o.rotation(), 0, 0};
    }
    return {};
}

// The curve written out a second time, so that expected values do not come from the code under
// test.
float outSine(float t) { return std::sin(t * 3.14159265f / 2); }

// Samples follow from the frame count. The move from (5, -3) to (1, 1) waits 30 frames and runs
// 60, so frame 60 is halfway at (3, -1). Rocking covers 10 degrees at 45 a second in 13.33 frames.
// By frame 18 it has turned 13.5 degrees, 10 down and 3.5 back up, which gives -1.5, read as
// 358.5. The part of a frame left over at a turn is thus carried on.
const ValueCase kValueCases[] = {
    {"move to, linear, keeps the axes not given",
     [](World&, Obj o) { o.setPosition({1, 2, 3}); },
     [](Obj o) { return Tw::moveTo(o).x(7).time(1); }, Watch::World,
     {{0, {1, 2, 3}}, {15, {2.5f, 2, 3}}, {30, {4, 2, 3}}, {60, {7, 2, 3}}, {90, {7, 2, 3}}}},
    {"move from with a delay is put there at the request and plays back after the delay",
     [](World&, Obj o) { o.setPosition({1, 1, 0}); },
     [](Obj o) { return Tw::moveFrom(o).x(5).y(-3).time(1).delay(0.5f); }, Watch::World,
     {{0, {5, -3, 0}}, {29, {5, -3, 0}}, {60, {3, -1, 0}}, {90, {1, 1, 0}}, {120, {1, 1, 0}}}},
    {"scale from zero with a delay (a character growing in)",
     [](World&, Obj o) { o.setScale({2, 2, 1}); },
     [](Obj o) { return Tw::scaleFrom(o).x(0).y(0).time(1).delay(0.5f); }, Watch::Scale,
     {{0, {0, 0, 1}}, {30, {0, 0, 1}}, {60, {1, 1, 1}}, {90, {2, 2, 1}}}},
    {"local move under a parent",
     [](World& w, Obj o) {
         Obj p = w.engine.create("parent");
         p.setPosition({10, 0, 0});
         // With false the object keeps its local position of 0 and so jumps to world x 10. The
         // local target 2 is then world 12.
         o.setParent(p, false);
     },
     [](Obj o) { return Tw::moveTo(o).x(2).local().time(1); }, Watch::World,
     {{30, {11, 0, 0}}, {60, {12, 0, 0}}}},
    {"world move under a turned parent",
     [](World& w, Obj o) {
         Obj p = w.engine.create("parent");
         p.setPosition({10, 0, 0});
         // The quarter turn makes local and world axes differ, so a tween that wrote its world
         // target as a local one would be seen.
         p.setRotation(90);
         o.setParent(p, false);
         // Has to come after the parent is placed and turned: local (1, 0) turned by 90 degrees is
         // (0, 1), and with the parent at 10 that gives (10, 1).
         o.setLocalPosition({1, 0, 0});  // world (10, 1)
     },
     [](Obj o) { return Tw::moveTo(o).x(12).y(3).time(1); }, Watch::World,
     {{0, {10, 1, 0}}, {30, {11, 2, 0}}, {60, {12, 3, 0}}}},
    {"move by speed lasts distance / speed",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(3).y(4).speed(5); }, Watch::World,
     {{30, {1.5f, 2, 0}}, {59, {2.95f, 3.933f, 0}}, {60, {3, 4, 0}}}},
    {"scale by speed, ping-pong (width breathing 100 to 98 %)",
     nullptr, [](Obj o) { return Tw::scaleTo(o).x(0.98f).speed(0.1f).loop(Loop::PingPong); }, Watch::Scale,
     {{6, {0.99f, 1, 1}}, {12, {0.98f, 1, 1}}, {18, {0.99f, 1, 1}}, {24, {1, 1, 1}}, {30, {0.99f, 1, 1}}}},
    {"restart loop jumps back to its start value",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(4).time(1).loop(Loop::Restart); }, Watch::World,
     {{30, {2, 0, 0}}, {59, {3.933f, 0, 0}}, {60, {0, 0, 0}}, {75, {1, 0, 0}}, {150, {2, 0, 0}}}},
    {"ping-pong plays the curve there and backwards on the way back",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(4).time(1).ease(Ease::OutSine).loop(Loop::PingPong); },
     Watch::World,
     {{15, {4 * outSine(0.25f), 0, 0}}, {60, {4, 0, 0}}, {105, {4 * outSine(0.25f), 0, 0}},
      {120, {0, 0, 0}}, {135, {4 * outSine(0.25f), 0, 0}}}},
    {"elastic overshoots, bounce-in dips",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(1).y(1).time(1).ease(Ease::OutElastic); }, Watch::World,
     {{6, {1.25f, 1.25f, 0}}, {60, {1, 1, 0}}}},
    {"rotate to -1440 from 0 runs to -1080",
     nullptr, [](Obj o) { return Tw::rotateTo(o).z(-1440).time(1); }, Watch::Angle,
     {{15, {90, 0, 0}}, {30, {180, 0, 0}}, {45, {270, 0, 0}}}},
    {"rotate to 306 from 0 runs to -54",
     nullptr, [](Obj o) { return Tw::rotateTo(o).z(306).time(1); }, Watch::Angle,
     {{30, {333, 0, 0}}, {60, {306, 0, 0}}}},
    {"rotate to 10 from 350 runs through 0",
     [](World&, Obj o) { o.setRotation(350); },
     [](Obj o) { return Tw::rotateTo(o).z(10).time(1); }, Watch::Angle,
     {{15, {355, 0, 0}}, {45, {5, 0, 0}}, {60, {10, 0, 0}}}},
    {"rotation by speed measures to the adjusted target (-1080 at 200/s: two turns in 3.6 s)",
     nullptr, [](Obj o) { return Tw::rotateTo(o).z(-1080).speed(200).loop(Loop::Restart); }, Watch::Angle,
     {{54, {180, 0, 0}}, {162, {180, 0, 0}}, {243, {270, 0, 0}}}},
    {"rocking by speed: +5 to -5 at 45/s, ping-pong",
     [](World&, Obj o) { o.setRotation(5); },
     [](Obj o) { return Tw::rotateTo(o).z(-5).speed(45).loop(Loop::PingPong); }, Watch::Angle,
     {{10, {357.5f, 0, 0}}, {18, {358.5f, 0, 0}}, {30, {2.5f, 0, 0}}}},
    {"time 0 applies at once, in the request",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(3).y(-1).time(0); }, Watch::World,
     {{0, {3, -1, 0}}, {1, {3, -1, 0}}}},
    {"time 0 with a delay applies when the delay ends",
     nullptr, [](Obj o) { return Tw::scaleTo(o).x(3).time(0).delay(0.5f); }, Watch::Scale,
     {{0, {1, 1, 1}}, {29, {1, 1, 1}}, {30, {3, 1, 1}}}},
    {"a speed of zero (a faulty request) ends at once instead of never",
     nullptr, [](Obj o) { return Tw::moveTo(o).x(3).speed(0); }, Watch::World, {{0, {3, 0, 0}}}},
    {"local rotation under a turned parent",
     [](World& w, Obj o) {
         Obj p = w.engine.create("parent");
         // The object starts at world angle 100 with a local angle of 0. Halfway to local 40 it
         // stands at 20, which reads as 120 in the world.
         p.setRotation(100);
         o.setParent(p, false);
     },
     [](Obj o) { return Tw::rotateTo(o).z(40).local().time(1); }, Watch::Angle,
     {{30, {120, 0, 0}}, {60, {140, 0, 0}}}},
    {"rotate from puts the angle at once and turns back the short way",
     [](World&, Obj o) { o.setRotation(20); },
     [](Obj o) { return Tw::rotateFrom(o).z(-20).time(1); }, Watch::Angle,
     {{0, {340, 0, 0}}, {15, {350, 0, 0}}, {60, {20, 0, 0}}}},
};

TEST_F(TweenTest, ValuesAtChosenTimes) {
    for (const auto& c : kValueCases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case, so no tween or object of one case can reach the next.
        World w(reg);
        Obj o = w.make("o");
        if (c.prepare) c.prepare(w, o);
        w.tweens().add(c.request(o));
        int at = 0;
        for (const auto& [frame, want] : c.samples) {
            // Sample frames are absolute. For samples at 15 and 30 this runs 15 frames twice; for
            // a sample at 0 it runs none.
            w.frames(frame - at);
            at = frame;
            SCOPED_TRACE("frame " + std::to_string(frame));
            expectNear(watched(o, c.watch), want, kTol);
        }
    }
}

// ---- replacement and drop ----------------------------------------------------

struct RuleCase {
    const char* name;
    std::function<TweenRequest(Obj o, Obj ctl)> first;  // at frame 0
    // Must not be later than the last expectation, because the test sends the second request while
    // walking through those.
    int secondAt;
    std::function<TweenRequest(Obj o, Obj ctl)> second;
    struct Expect {
        int frame;
        // All zeros means the position is not checked at this frame, so a case cannot ask for the
        // origin itself.
        Vec3 pos;
        // Everything heard since the start of the case, not just since the previous expectation.
        std::vector<std::string> heard;
    };
    std::vector<Expect> expects;
};

// The base request. Cases call a setter on it again to change one entry, so the two requests
// differ in that entry alone.
TweenRequest toX10(Obj o, Obj ctl) { return Tw::moveTo(o).x(10).time(1).onComplete("a", ctl); }

// A replacement starts from the value reached so far and takes its full time. At frame 30 the base
// move stands at 5; a new time of 2 covers the other 5 in 120 frames, so frame 60 gives 5 + 5 * 30
// / 120 = 6.25 and the end comes at 150. Only the new request's completion is heard. A dropped
// request leaves the end at frame 60.
const RuleCase kRuleCases[] = {
    {"every entry equal: the new request is dropped, the running one goes on", toX10, 30, toX10,
     {{45, {7.5f, 0, 0}, {}}, {59, {}, {}}, {60, {10, 0, 0}, {"ctl:a"}}, {120, {10, 0, 0}, {"ctl:a"}}}},
    {"a different time replaces it from where it stands", toX10, 30,
     [](Obj o, Obj ctl) { return toX10(o, ctl).time(2); },
     {{60, {6.25f, 0, 0}, {}}, {149, {}, {}}, {150, {10, 0, 0}, {"ctl:a"}}}},
    {"a different callback alone replaces it", toX10, 30,
     [](Obj o, Obj ctl) { return toX10(o, ctl).onComplete("b", ctl); },
     {{60, {7.5f, 0, 0}, {}}, {90, {10, 0, 0}, {"ctl:b"}}}},
    {"a different ease alone replaces it", toX10, 30,
     [](Obj o, Obj ctl) { return toX10(o, ctl).ease(Ease::OutSine); },
     {{60, {5 + 5 * outSine(0.5f), 0, 0}, {}}, {90, {10, 0, 0}, {"ctl:a"}}}},
    {"no callback keys versus an empty name with a target: different entries", 
     [](Obj o, Obj) { return Tw::moveTo(o).x(10).time(1); }, 30,
     [](Obj o, Obj ctl) { return Tw::moveTo(o).x(10).time(1).onComplete("", ctl); },
     {{60, {7.5f, 0, 0}, {}}, {90, {10, 0, 0}, {}}}},
    {"a scale runs beside a move", toX10, 30,
     [](Obj o, Obj ctl) { return Tw::scaleTo(o).x(2).time(1).onComplete("b", ctl); },
     {{60, {10, 0, 0}, {"ctl:a"}}, {90, {10, 0, 0}, {"ctl:a", "ctl:b"}}}},
    {"a move from runs beside a move to", toX10, 30,
     [](Obj o, Obj ctl) { return Tw::moveFrom(o).y(4).time(1).onComplete("b", ctl); },
     {{31, {}, {}}, {60, {10, 2, 0}, {"ctl:a"}}, {90, {10, 0, 0}, {"ctl:a", "ctl:b"}}}},
    {"a delayed request replaces the running one only when it starts", toX10, 0,
     [](Obj o, Obj ctl) { return Tw::moveTo(o).y(6).time(1).delay(0.5f).onComplete("b", ctl); },
     {{15, {2.5f, 0, 0}, {}}, {30, {5, 0, 0}, {}}, {60, {5, 3, 0}, {}}, {90, {5, 6, 0}, {"ctl:b"}}, 
      {120, {5, 6, 0}, {"ctl:b"}}}},
    {"a waiting request is not replaced by one that starts before it",
     [](Obj o, Obj ctl) { return Tw::moveTo(o).y(6).time(1).delay(0.5f).onComplete("b", ctl); }, 10, toX10,
     // The waiting one is earlier in the list: it replaces the other before that one's frame-30 step.
     {{30, {10 * 19.0f / 60, 0, 0}, {}}, {70, {10 * 19.0f / 60, 4, 0}, {}}, {90, {10 * 19.0f / 60, 6, 0}, {"ctl:b"}}}},
    {"a waiting equal request is dropped when it starts",
     [](Obj o, Obj ctl) { return toX10(o, ctl).time(2).delay(0.5f); }, 30,
     [](Obj o, Obj ctl) { return toX10(o, ctl).time(2).delay(0.5f); },
     {{90, {5, 0, 0}, {}}, {149, {}, {}}, {150, {10, 0, 0}, {"ctl:a"}}, {200, {10, 0, 0}, {"ctl:a"}}}},
};

TEST_F(TweenTest, ReplacementAndDrop) {
    for (const auto& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        World w(reg);
        Obj o = w.make("o");
        w.tweens().add(c.first(o, w.ctl));
        int at = 0;
        bool sent = false;
        for (const auto& e : c.expects) {
            // Sends the second request once, on the way to the first expectation at or after its
            // frame. With a request at 30 and an expectation at 45, it runs 30 frames, sends, then
            // runs 15 more. A request at 0 is sent before any frame.
            if (!sent && c.secondAt <= e.frame) {
                w.frames(c.secondAt - at);
                at = c.secondAt;
                w.tweens().add(c.second(o, w.ctl));
                sent = true;
            }
            w.frames(e.frame - at);
            at = e.frame;
            SCOPED_TRACE("frame " + std::to_string(e.frame));
            if (e.pos != Vec3{}) expectNear(o.position(), e.pos, kTol);
            // Compares the whole list, so a completion that comes twice or from the replaced tween
            // fails here too.
            EXPECT_EQ(heard(), e.heard);
        }
    }
}

// ---- stop, destruction, completions during the step -------------------------

TEST_F(TweenTest, StopEndsEveryTweenOfTheObjectAndKeepsItsValues) {
    World w(reg);
    Obj o = w.make("o"), other = w.make("other");
    auto& t = w.tweens();
    t.add(Tw::moveTo(o).x(10).time(1).onComplete("a", w.ctl));
    t.add(Tw::scaleTo(o).x(3).time(1).loop(Loop::PingPong));
    t.add(Tw::rotateTo(o).z(90).time(1).onComplete("a", w.ctl));
    t.add(Tw::moveFrom(o).y(5).time(1).delay(2).onComplete("a", w.ctl));  // waiting, already at y 5
    t.add(Tw::moveTo(other).x(1).time(1).onComplete("b", w.ctl));
    // The delayed tween counts as well, although it is still waiting.
    EXPECT_EQ(t.count(o), 4u);
    w.frames(30);
    th::stopTweens(o);
    // Taken right after the stop, to be compared later with what 180 more frames leave.
    const Vec3 pos = o.position(), scale = o.scale();
    const float angle = o.rotation();
    // x is halfway to 10 after 30 of 60 frames; y is the start value the waiting tween put there.
    expectNear(pos, {5, 5, 0}, kTol);
    EXPECT_EQ(t.count(o), 0u);
    EXPECT_EQ(t.count(), 1u);
    // Runs to frame 210, past frame 180 where the delayed tween would have ended, so a tween that
    // survived the stop would show.
    w.frames(180);
    // Compared exactly and without a tolerance: nothing may write to the object any more, not even
    // the same value with a rounding error.
    EXPECT_EQ(o.position(), pos);
    EXPECT_EQ(o.scale(), scale);
    EXPECT_EQ(o.rotation(), angle);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ctl:b"}));
    EXPECT_EQ(t.count(), 0u);
}

TEST_F(TweenTest, DestroyedObjectsEndTheirTweensSilently) {
    World w(reg);
    Obj o = w.make("o"), late = w.make("late"), target = w.make("target"), p = w.make("p");
    auto& t = w.tweens();
    t.add(Tw::moveTo(o).x(10).time(1).onComplete("a", w.ctl));
    t.add(Tw::moveTo(late).x(10).time(1).delay(1).onComplete("a", w.ctl));
    t.add(Tw::moveTo(p).x(1).time(1).onComplete("a", target));  // its completion's object goes
    EXPECT_EQ(t.count(), 3u);
    w.frames(30);
    o.destroy();
    late.destroy();
    target.destroy();
    // No frame has run since the objects went, so the count must already leave out their tweens.
    // The one that remains moves p, which is alive; only the object of its completion is gone.
    EXPECT_EQ(t.count(), 1u);
    // Reaches frame 150, after the delayed tween would have ended at 120.
    w.frames(120);
    EXPECT_TRUE(heard().empty());
    // The tween still ran to its end, with no one left to call.
    expectNear(p.position(), {1, 0, 0}, kTol);
    EXPECT_EQ(t.count(), 0u);
    // A request on a destroyed or never found object does nothing.
    t.add(Tw::moveTo(o).x(1).time(0).onComplete("a", w.ctl));
    // A time of 0 would apply and call its completion within the request, so an empty list right
    // afterwards shows that the request was turned away.
    th::tween(Tw::moveTo(Obj{}).x(1).time(0).onComplete("a", w.ctl));
    EXPECT_EQ(t.count(), 0u);
    EXPECT_TRUE(heard().empty());
}

// Several tweens end in one frame; the first completion acts on the others.
TEST_F(TweenTest, CompletionsMayStopReplaceAndDestroyDuringTheStep) {
    World w(reg);
    Obj first = w.make("first"), stopped = w.make("stopped"), doomed = w.make("doomed"),
        replaced = w.make("replaced"), self = w.make("self");
    auto& t = w.tweens();
    // The order of these requests matters. The tween of "first" is stepped first, so its
    // completion acts on the others before the same step reaches them.
    t.add(Tw::moveTo(first).x(1).time(1).onComplete("a", first));
    t.add(Tw::moveTo(stopped).x(1).time(1).onComplete("a", stopped));
    t.add(Tw::moveTo(doomed).x(1).time(1).onComplete("a", doomed));
    t.add(Tw::moveTo(replaced).x(4).time(2).onComplete("a", replaced));
    t.add(Tw::moveTo(self).x(1).time(1).onComplete("a", self));
    first.get<Hook>()->then = [&] {
        // This tween and the next were both due to end in this frame; neither may call its
        // completion afterwards.
        th::stopTweens(stopped);
        doomed.destroy();
        // Takes over a running move of two seconds, so "replaced:a" must never be heard.
        th::tween(Tw::moveTo(replaced).x(-4).time(1).onComplete("b", replaced));
        // With time 0 the completion runs before tween() returns, which puts "first:b" in the list
        // ahead of "self:a".
        th::tween(Tw::scaleTo(first).x(2).time(0).onComplete("b", first));  // applies inside this call
        EXPECT_EQ(first.scale().x, 2);
    };
    // The object goes away inside its own completion, while the step is still handling its tween.
    self.get<Hook>()->then = [&] { self.destroy(); };
    w.frames(60);
    // "stopped:a" and "doomed:a" are missing although both tweens would have ended in this frame.
    EXPECT_EQ(heard(), (std::vector<std::string>{"first:a", "first:b", "self:a"}));
    EXPECT_FALSE(self.alive());
    expectNear(stopped.position(), {1, 0, 0}, 0.02f);  // stopped a frame short of its end or at it
    // Replaced from where it stood before this frame's step reached it; the
    // new tween plays from the next frame on.
    expectNear(replaced.position(), {4 * 59.0f / 120, 0, 0}, kTol);
    // One second for the new tween, which started in the frame just checked.
    w.frames(60);
    expectNear(replaced.position(), {-4, 0, 0}, kTol);
    EXPECT_EQ(heard(), (std::vector<std::string>{"first:a", "first:b", "self:a", "replaced:b"}));
    EXPECT_EQ(t.count(), 0u);
}

// A completion destroys one object and puts two others under a parent, some
// of their tweens before its own in the step and some after: the rest of that
// step and the next ones see it, and the freed place goes to a new object.
TEST_F(TweenTest, ObjectsDestroyedOrReparentedDuringTheStepAreSeenAtOnce) {
    World w(reg);
    Obj doomed = w.make("doomed"), early = w.make("early"), killer = w.make("killer"), late = w.make("late");
    Obj p = w.engine.create("parent");
    p.setPosition({10, 0, 0});
    auto& t = w.tweens();
    // The requests are stepped in this order: doomed and early before the killer, late after it.
    // Its completion therefore meets tweens that have had their step this frame and one that has
    // not.
    t.add(Tw::moveTo(doomed).x(4).time(2).onComplete("a", w.ctl));
    t.add(Tw::moveTo(early).x(4).time(1).onComplete("b", early));
    t.add(Tw::moveTo(killer).x(1).time(0.5f).onComplete("a", killer));
    t.add(Tw::moveTo(late).x(4).time(1).onComplete("b", late));
    // Runs at frame 30, the end of the killer's half second. With true the two objects keep their
    // world position under the parent at x 10.
    killer.get<Hook>()->then = [&] {
        doomed.destroy();
        early.setParent(p, true);
        late.setParent(p, true);
    };
    w.frames(30);
    EXPECT_EQ(heard(), (std::vector<std::string>{"killer:a"}));
    expectNear(late.position(), {2, 0, 0}, kTol);  // moved in world space in that very step
    // World 2 is local -8 under the parent at 10. A step that still used the object's state from
    // before the parenting would have written 2 as the local value and put it at world 12.
    expectNear(late.localPosition(), {-8, 0, 0}, kTol);
    w.frames(15);
    expectNear(early.position(), {3, 0, 0}, kTol);
    expectNear(late.position(), {3, 0, 0}, kTol);
    Obj fresh = w.make("fresh", {5, 5, 0});  // most likely where doomed was
    // Runs to frame 120, where the two-second tween of doomed would have ended. If it were still
    // tied to the old place, it would have dragged the new object away from (5, 5).
    w.frames(75);
    expectNear(fresh.position(), {5, 5, 0}, kTol);
    expectNear(early.position(), {4, 0, 0}, kTol);
    expectNear(late.position(), {4, 0, 0}, kTol);
    EXPECT_EQ(heard(), (std::vector<std::string>{"killer:a", "early:b", "late:b"}));
    EXPECT_EQ(t.count(), 0u);
}

TEST_F(TweenTest, ACompletionMayRequestTheSameTweenAgain) {
    World w(reg);
    Obj o = w.make("o");
    int rounds = 0;
    o.get<Hook>()->then = [&] {
        // The new request equals the one that is just ending. It must not be dropped as a copy of
        // a running tween, so the finished one has to be out of the way before its completion is
        // called.
        if (++rounds < 3) th::tween(Tw::moveFrom(o).x(-1).time(1).onComplete("a", o));
    };
    th::tween(Tw::moveFrom(o).x(-1).time(1).onComplete("a", o));
    // The first round ends at 0 in frame 60 and its completion asks for the next, which puts the
    // object back at -1 within the same frame.
    w.frames(60);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(o.position().x, -1);  // put back at the start of the next round
    // Rounds two and three end at frames 120 and 180. The third completion asks for nothing, so
    // the object rests at 0.
    w.frames(120);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(o.position().x, 0);
    EXPECT_EQ(w.tweens().count(), 0u);
}

// The frame of the request adds no time, whichever phase made it.
TEST_F(TweenTest, AOneSecondTweenEndsOneSecondOfGameTimeAfterItsRequest) {
    World w(reg);
    Obj o = w.make("o"), p = w.make("p");
    // Made before any frame has run, so its first step is frame 1 and its last is frame 60.
    w.tweens().add(Tw::moveTo(o).x(1).time(1).onComplete("a", o));  // between frames
    w.frames(10);
    // The time after frame 10, which is where frame 11 starts from.
    const double requestedAt = w.engine.time();
    bool asked = false;
    w.hook->each = [&] {  // in the update of frame 11
        // The update runs every frame; without the flag a new request would be made in each of
        // them.
        if (asked) return;
        asked = true;
        w.tweens().add(Tw::moveTo(p).x(1).time(1).onComplete("a", p));
    };
    // Now at frame 59, one step short of the end, so nothing may have been heard yet.
    w.frames(49);
    EXPECT_TRUE(heard().empty());
    w.frames(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"o:a"}));
    w.frames(10);
    EXPECT_EQ(heard().size(), 1u);
    // At frame 70 the second tween has had 59 steps, frames 12 to 70, because frame 11, in which
    // it was requested, did not count.
    EXPECT_NEAR(p.position().x, 59.0f / 60, 1e-4);
    w.frames(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"o:a", "p:a"}));
    // From the end of frame 10 to the end of frame 71 is 61 frames: the tween's 60 and the one it
    // was requested in.
    EXPECT_NEAR(w.engine.time() - requestedAt, 1 + 1.0 / 60, 1e-6);  // requested in frame 11, ended in 71
}

TEST_F(TweenTest, LoopsNeverCallTheirCompletionAndTimeZeroDoes) {
    World w(reg);
    Obj a = w.make("a"), b = w.make("b"), c = w.make("c");
    auto& t = w.tweens();
    t.add(Tw::moveTo(a).x(1).time(0.5f).loop(Loop::Restart).onComplete("a", w.ctl));
    t.add(Tw::moveTo(b).x(1).time(0.5f).loop(Loop::PingPong).onComplete("a", w.ctl));
    // The completion runs inside add(), so it is heard before the first frame.
    t.add(Tw::rotateTo(c).z(0).time(0).onComplete("b", w.ctl));  // already there: still calls
    EXPECT_EQ(heard(), (std::vector<std::string>{"ctl:b"}));
    // Ten seconds, long enough for twenty passes of half a second in each loop.
    w.frames(600);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ctl:b"}));
    // The two loops are still running; the tween with time 0 left nothing behind.
    EXPECT_EQ(t.count(), 2u);
}

}  // namespace
