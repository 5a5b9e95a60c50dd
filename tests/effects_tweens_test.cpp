// The effects that make one tween at start, run through the real tween system.
#include <functional>
#include <vector>

#include "effects_fixture.h"
#include "platform/tween/tweens.h"

using effects_test::angleDiff;
using effects_test::Effects;
using effects_test::kFrame;
using th::Obj;
using th::Vec3;

namespace {

int framesFor(double seconds) { return int(std::lround(seconds * 60)); }

// What a row samples on its object.
enum class Read { ScaleX, ScaleY, ScaleZ, WorldX, WorldY, WorldZ, Angle };

float read(Obj o, Read r) {
    switch (r) {
        case Read::ScaleX: return o.scale().x;
        case Read::ScaleY: return o.scale().y;
        case Read::ScaleZ: return o.scale().z;
        case Read::WorldX: return o.position().x;
        case Read::WorldY: return o.position().y;
        case Read::WorldZ: return o.position().z;
        case Read::Angle: return o.rotation();
    }
    return 0;
}

TEST_F(Effects, TweenEffectsRunTheirCyclesAtTheTimesTheirRequestsGive) {
    struct Sample {
        double at;  // seconds after the start frame
        float value;
    };
    struct Row {
        const char* name;
        Read read;
        std::vector<Sample> samples;
    } rows[] = {
        // 0.02 of scale at 0.1 a second: 0.2 s each way, linear.
        {"arrow", Read::ScaleX, {{0, 1}, {0.1, 0.99f}, {0.2, 0.98f}, {0.3, 0.99f}, {0.4, 1}, {0.5, 0.99f}, {1, 0.98f}, {1.2, 1}}},
        {"arrow", Read::ScaleY, {{0.1, 1}, {0.2, 1}}},
        // Turned to +5 at start, then 10 degrees at 45 a second: 0.222 s each way (turning at
        // -5 between the frames at 0.2167 s and 0.25 s, and at +5 between 0.4333 s and 0.45 s).
        {"rock", Read::Angle, {{0, 5}, {0.1, 0.5f}, {0.2, -4}, {13.0 / 60, -4.75f}, {0.25, -3.75f}, {0.3, -1.5f}, {0.45, 4.75f}, {0.5, 2.5f}}},
        // 720 degrees (the -1080 taken the short way) at 200 a second, round and round.
        {"spinner", Read::Angle, {{0, 0}, {0.45, -90}, {1, -200}, {3.5, -700}, {3.6, 0}, {4, -80}, {7.3, -20}}},
        // Turned to +5, then down to -14640 at 20 a second: 732.25 s, then still.
        {"longSpin", Read::Angle, {{0, 5}, {10, -195}, {700, -13995}, {732, -14635}, {732.25, -14640}, {760, -14640}}},
        // 0.2 right, or down, of the world point at start, z to 0: 0.5 s each way, ease-out sine.
        {"leftArrow", Read::WorldX, {{0, -2}, {0.25, -1.858579f}, {0.5, -1.8f}, {1, -2}, {1.5, -1.8f}}},
        {"leftArrow", Read::WorldY, {{0.25, 2}, {0.5, 2}}},
        {"leftArrow", Read::WorldZ, {{0, 0.5f}, {0.25, 0.146447f}, {0.5, 0}, {1, 0.5f}}},
        {"downArrow", Read::WorldX, {{0.5, 0}, {1, 0}}},
        {"downArrow", Read::WorldY, {{0, 2}, {0.25, 1.858579f}, {0.5, 1.8f}, {1, 2}}},
        // Its own 0.8 out to 1.1 in x and y, 0.5 s each way; z untouched.
        {"throb", Read::ScaleX, {{0, 0.8f}, {0.5, 1.1f}, {1, 0.8f}, {1.5, 1.1f}}},
        {"throb", Read::ScaleY, {{0.5, 1.1f}, {1, 0.8f}}},
        {"throb", Read::ScaleZ, {{0.5, 1}}},
    };
    for (auto& row : rows) {
        th::Harness h(reg, opts());
        Obj o = h.engine().find(row.name);
        h.frames(1);  // its start: the request adds no time in its own frame
        int at = 0;
        for (auto& s : row.samples) {
            h.frames(framesFor(s.at) - at);
            at = framesFor(s.at);
            float got = read(o, row.read);
            if (row.read == Read::Angle)
                EXPECT_NEAR(angleDiff(got, s.value), 0, 0.05f) << row.name << " at " << s.at;
            else
                EXPECT_NEAR(got, s.value, 1e-3f) << row.name << " at " << s.at;
        }
    }
}

TEST_F(Effects, EndlessEffectsKeepOneTweenAndTheLongSpinEnds) {
    th::Harness h(reg, opts());
    h.frames(1);
    auto count = [&](const char* n) { return h.engine().tweens().count(h.engine().find(n)); };
    for (const char* n : {"arrow", "leftArrow", "downArrow", "throb", "rock", "spinner", "longSpin"})
        EXPECT_EQ(count(n), 1u) << n;
    h.wait(731);
    EXPECT_EQ(count("longSpin"), 1u);
    h.wait(2);
    EXPECT_EQ(count("longSpin"), 0u);
    for (const char* n : {"arrow", "leftArrow", "downArrow", "throb", "rock", "spinner"}) EXPECT_EQ(count(n), 1u) << n;
    // The spinner still turns at 200 degrees a second.
    float a = h.engine().find("spinner").rotation();
    h.frames(9);
    EXPECT_NEAR(angleDiff(h.engine().find("spinner").rotation(), a - 30), 0, 0.05f);
}

TEST_F(Effects, ThrobOvershootsElastically) {
    th::Harness h(reg, opts());
    Obj o = h.engine().find("throb");
    h.frames(1);
    float most = 0;
    for (int f = 0; f < 30; ++f) {
        h.frames(1);
        most = std::max(most, o.scale().x);
    }
    EXPECT_GT(most, 1.15f);
}

TEST_F(Effects, ArrowsAimAtThePointTakenAtStartWhenMovedLater) {
    struct Case {
        const char* name;
        Vec3 home, aim;  // world points: at start, and the far end of the slide
        Vec3 shove;      // where other code puts it mid-slide
    } cases[] = {
        {"leftArrow", {-2, 2, 0.5f}, {-1.8f, 2, 0}, {4, -3, 2}},
        {"downArrow", {0, 2, 0}, {0, 1.8f, 0}, {-5, 0, 1}},
    };
    for (auto& k : cases) {
        th::Harness h(reg, opts());
        Obj o = h.engine().find(k.name);
        h.frames(1 + 18);  // 0.3 s in
        o.setPosition(k.shove);
        h.frames(12);  // 0.5 s in: at the far end all the same
        Vec3 p = o.position();
        EXPECT_NEAR(p.x, k.aim.x, 1e-3f) << k.name;
        EXPECT_NEAR(p.y, k.aim.y, 1e-3f) << k.name;
        EXPECT_NEAR(p.z, k.aim.z, 1e-3f) << k.name;
        // The parent moving (a new world point) does not move the aim either.
        if (o.parent()) o.parent().setPosition({3, 3, 0});
        h.frames(30);  // back home at 1 s
        p = o.position();
        EXPECT_NEAR(p.x, k.home.x, 1e-3f) << k.name;
        EXPECT_NEAR(p.y, k.home.y, 1e-3f) << k.name;
        EXPECT_NEAR(p.z, k.home.z, 1e-3f) << k.name;
    }
}

}  // namespace
