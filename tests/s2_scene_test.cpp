// The light and wire scene, played from its real file.
#include <gtest/gtest.h>

#include "autoplay/player.h"
#include "drag_scenes.h"
#include "scenes/s2/s2.h"
#include "scenes/s2/s2_drag.h"
#include "shared/celebration.h"

namespace {

using th::Vec2;

class LightAndWire : public dragtest::Scenes {
protected:
    game::s2* ctrl() { return e().find("s2").get<game::s2>(); }
    bool p1Draggable() { return obj("p1").get<game::s2_drag>() != nullptr; }
    int cheers() { return audio.count("cheer1") + audio.count("cheer2") + audio.count("cheer3"); }

    void lightOn() { h->tap("switch"); }
    // Opens the panel and carries "p1" into the gap; returns the game time of
    // the frame in which it was placed.
    double mendWire() {
        h->tap("s11");
        return carryP1();
    }
    double carryP1() {
        EXPECT_TRUE(h->waitUntil([&] { return p1Draggable(); }, 3));
        h->frames(1);
        double placedAt = carry("p1", "p1a", [&] { return !p1Draggable(); });
        EXPECT_GE(placedAt, 0) << "p1 was not placed";
        return placedAt;
    }
};

TEST_F(LightAndWire, StartTurnsTheClockAndKeepsTheLightOff) {
    open(2);
    h->frames(1);
    EXPECT_EQ(alpha("l1"), 0);
    EXPECT_EQ(alpha("l2"), 0);
    EXPECT_GT(tweensOn("tick"), 0u);
    EXPECT_EQ(alpha("i"), 1);
    EXPECT_EQ(alpha("ii"), 0);
    EXPECT_EQ(ctrl()->f2, 0);
    EXPECT_EQ(ctrl()->f3, 0);
    EXPECT_TRUE(ctrl()->clear);
}

TEST_F(LightAndWire, LightSwitchShowsTheLightAndMovesTheHint) {
    open(2);
    h->frames(1);
    EXPECT_EQ(obj("switch").sprite().art, "s2/switch");
    lightOn();
    EXPECT_EQ(obj("switch").sprite().art, "s2/switch_on") << "the switch flips with the light";
    EXPECT_EQ(ctrl()->f2, 1);
    EXPECT_EQ(audio.count("click"), 1);
    EXPECT_EQ(alpha("l1"), 1);
    EXPECT_EQ(alpha("l2"), 1);
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_EQ(alpha("ii"), 1);
}

// The mend: sparks out before move2, the cut pieces gone, the panel leaves
// after 0.7 s and f3 turns 1 only when it has left, 2.2 s after the placement.
TEST_F(LightAndWire, MendingTheWireAndThePanelsExit) {
    open(2);
    h->frames(1);
    lightOn();
    EXPECT_EQ(alpha("ii"), 1);
    h->tap("s11");
    EXPECT_EQ(alpha("ii"), 0);
    EXPECT_TRUE(obj("sparkk").soundPlaying());
    EXPECT_FALSE(p1Draggable()) << "not before the panel has arrived";
    h->wait(1.45f);
    EXPECT_FALSE(p1Draggable());
    ASSERT_TRUE(h->waitUntil([&] { return p1Draggable(); }, 0.2f));
    EXPECT_NEAR(at("dialog").x, 0.23f, 1e-4);
    EXPECT_NEAR(at("dialog").y, 0.43f, 1e-4);
    EXPECT_GT(tweensOn("p1"), 0u) << "p1 pulses";

    // Press: the target shows faintly and pulses; the piece's own pulse goes on.
    h->frames(1);
    h->press(at("p1"));
    EXPECT_FLOAT_EQ(alpha("p1a"), 0.3f);
    EXPECT_GT(tweensOn("p1a"), 0u);
    EXPECT_GT(tweensOn("p1"), 0u);
    h->release();

    double placed = carryP1();
    for (const char* spark : {"spp", "sp22", "sp33", "sp44"}) EXPECT_EQ(alpha(spark), 0) << spark;
    for (const char* gone : {"s11", "s22", "s33", "s44"}) EXPECT_FALSE(e().tryFind(gone)) << gone;
    EXPECT_EQ(alpha("www"), 1);
    EXPECT_EQ(alpha("p1"), 0);
    EXPECT_EQ(alpha("p1a"), 1);
    EXPECT_EQ(order("p1"), 350);
    EXPECT_TRUE(obj("p1").hasCollider());
    EXPECT_FALSE(obj("sparkk").soundPlaying());
    EXPECT_GT(tweensOn("p1a"), 0u) << "no tween is stopped by this placement";
    EXPECT_GT(tweensOn("p1"), 0u);
    EXPECT_EQ(audio.count("pop"), 0);
    EXPECT_FALSE(obj("f1111").particlesPlaying());

    h->wait(float(placed + 0.65 - e().time()));
    EXPECT_NEAR(at("dialog").x, 0.23f, 1e-4) << "the exit waits 0.7 s";
    h->wait(float(placed + 2.17 - e().time()));
    EXPECT_EQ(ctrl()->f3, 0);
    EXPECT_LT(at("dialog").x, -6.0f);
    h->wait(float(placed + 2.22 - e().time()));
    EXPECT_EQ(ctrl()->f3, 1);
    EXPECT_NEAR(at("dialog").x, -9.4f, 1e-3);
}

// The finale plays once, in the first frame with both tasks done, whatever
// their order.
TEST_F(LightAndWire, FinaleOnceInEitherOrder) {
    for (bool lightFirst : {true, false}) {
        SCOPED_TRACE(lightFirst ? "light first" : "wire first");
        open(2);
        h->frames(1);
        if (lightFirst) lightOn();
        double placed = mendWire();
        h->wait(float(placed + 2.1 - e().time()));
        EXPECT_EQ(cheers(), 0);
        if (lightFirst) {
            EXPECT_TRUE(h->waitUntil([&] { return ctrl()->f3 == 1; }, 0.3f));
            EXPECT_EQ(cheers(), 0);
            h->frames(1);  // the check runs in the next frame's update
        } else {
            h->wait(1);
            EXPECT_EQ(ctrl()->f3, 1);
            EXPECT_EQ(cheers(), 0) << "waits for the light";
            EXPECT_TRUE(ctrl()->clear);
            lightOn();
        }
        EXPECT_EQ(cheers(), 1);
        EXPECT_FALSE(ctrl()->clear);
        for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
        h->wait(1.05f);
        EXPECT_NEAR(at("next").x, game::kNextStop.x, 1e-3);
        EXPECT_NEAR(at("next").y, game::kNextStop.y, 1e-3);
        h->wait(3);
        EXPECT_EQ(cheers(), 1);
        h->tap("next");
        h->frames(1);
        EXPECT_EQ(e().sceneIndex(), 3);
    }
}

// A switch or a cable tapped twice starts its step once.
TEST_F(LightAndWire, OneTimeControlsIgnoreASecondTap) {
    struct Case {
        const char* control;
        const char* clip;
    } cases[] = {{"switch", "click"}, {"s11", "spark"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        open(2);
        h->frames(1);
        h->tap(c.control);
        h->frames(5);
        h->tap(c.control);
        EXPECT_EQ(audio.count(c.clip), 1);
    }
}

// The player finishes scene 1 and scene 2, acting only through the finger.
TEST_F(LightAndWire, AutoplayPlaysScenesOneAndTwoThrough) {
    for (uint64_t seed : {1, 7}) {
        SCOPED_TRACE(seed);
        open(1, seed);
        EXPECT_TRUE(autoplay::playUntil(*h, 2, 60));
        EXPECT_TRUE(autoplay::playUntil(*h, 3, 60));
        EXPECT_EQ(e().sceneIndex(), 3);
    }
}

}  // namespace
