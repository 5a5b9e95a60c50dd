// The piece matching scene (build index 6) played on its real scene file: the
// seven pieces in turn, each fitting only its own place, the pipe and its tap
// after the seventh, the fill, the celebration and the way on to scene 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "expect_near.h"
#include "app/register.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/render/particle_look.h"
#include "platform/tween/tweens.h"
#include "scenes/s5/s5.h"
#include "scenes/s5/s5_drag.h"
#include "shared/celebration.h"
#include "support/game_test.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

// Sounds as the device would hear them.
struct HeardSounds : th::AudioBackend {
    std::vector<std::string> plays, stops;
    std::vector<std::string> voices{""};
    unsigned play(const std::string& clip, float, bool) override {
        plays.push_back(clip);
        voices.push_back(clip);
        return unsigned(voices.size() - 1);
    }
    void stop(unsigned voice) override { stops.push_back(voices[voice]); }
    int played(const std::string& clip) const { return int(std::count(plays.begin(), plays.end(), clip)); }
};

constexpr Vec3 kWait{3.92f, -2.47f, 0};

struct Matching : support::GameTest {
    HeardSounds sounds;

    Matching() {
        th::Harness::Options o;
        o.scene = -1;
        start(o);
        h->engine().setAudio(&sounds);
        h->load(6);
    }
    ~Matching() override { h.reset(); }  // before the sound it plays to
    game::s5& controller() { return *obj("s5").get<game::s5>(); }
    static std::string piece(int n) { return "i" + std::to_string(n); }
    static std::string target(int n) { return piece(n) + "a"; }
    bool draggable(int n) { return obj(piece(n)).get<game::s5_drag>() != nullptr; }
    // Carries the waiting piece onto `place` (keeping the grip) and holds it there.
    void carryOnto(int n, const std::string& place) {
        Vec2 grip = at(piece(n));
        h->press(grip);
        h->move(at(place), 12);
    }
    void placeAll(int upTo) {
        h->wait(1.6f);  // the first piece comes in
        for (int n = 1; n <= upTo; ++n) {
            h->dragTo(piece(n), target(n), 12);
            if (n < upTo) h->wait(1.05f);
        }
    }
};

TEST_F(Matching, EachPieceComesInTurnAndFitsOnlyItsOwnPlace) {
    // At the start every place is invisible and no piece can be picked up.
    h->frames(1);
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(alpha(target(n)), 0) << target(n);
        EXPECT_FALSE(draggable(n));
    }
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_EQ(alpha("ii2"), 0);
    h->wait(1.6f);

    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(piece(n));
        // Only piece n waits, at the waiting point, draggable, with the hint.
        expectFloatEq(obj(piece(n)).position(), kWait);
        EXPECT_EQ(alpha("i"), 1);
        for (int m = 1; m <= 7; ++m) EXPECT_EQ(draggable(m), m == n) << piece(m);
        for (int m = n + 1; m <= 7; ++m) EXPECT_GT(at(piece(m)).x, 6.0f) << "still off screen: " << piece(m);

        // Held over another piece's place (the next one round) it stays a
        // held piece: that place is left as it was, its own is the ghost.
        int other = n % 7 + 1;
        float otherAlpha = alpha(target(other));
        carryOnto(n, target(other));
        h->frames(3);
        EXPECT_TRUE(draggable(n));
        EXPECT_EQ(alpha(target(other)), otherAlpha);
        EXPECT_FLOAT_EQ(alpha(target(n)), 0.3f);
        EXPECT_EQ(alpha("i"), 0);
        EXPECT_EQ(obj(piece(n)).sprite().order, 400);
        // Let go there: back to the waiting point, ghost gone, hint back.
        h->release();
        expectFloatEq(obj(piece(n)).position(), kWait);
        EXPECT_EQ(alpha(target(n)), 0);
        EXPECT_EQ(alpha("i"), 1);
        EXPECT_EQ(obj(piece(n)).sprite().order, 70);

        // Onto its own place: placed while still held.
        carryOnto(n, target(n));
        EXPECT_FALSE(draggable(n));
        EXPECT_EQ(alpha(piece(n)), 0);
        EXPECT_EQ(alpha(target(n)), 1);
        EXPECT_EQ(obj(piece(n)).sprite().order, 350);
        EXPECT_EQ(sounds.played("pop"), n);
        expectFloatEq(obj("f111").localPosition(), obj(target(n)).localPosition());
        h->release();
        EXPECT_EQ(alpha("i"), 0) << "the hint waits for the next piece";
        if (n < 7) {
            EXPECT_EQ(controller().o, obj(piece(n + 1)));
            EXPECT_EQ(controller().i, n + 2);
            h->wait(1.05f);
        }
    }
}

TEST_F(Matching, TheSeventhPlacementBringsThePipeAndShowsTheTapHint) {
    placeAll(6);
    h->wait(1.05f);
    EXPECT_EQ(alpha("ii2"), 0);
    // The seventh placement, in its own frame: no eighth piece is looked for
    // (strict mode would fail on it), the hint for the tap shows at once.
    h->dragTo(piece(7), target(7), 12);
    EXPECT_EQ(controller().i, 8);
    EXPECT_EQ(alpha("ii2"), 1);
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_LT(at("pp").x, -6.2f);
    h->wait(1.0f);
    expectFloatEq(obj("pp").position(), {-6.2f, 2.5f, 0});
    EXPECT_GT(at("tap").x, -5.69f) << "the tap is on screen";
}

// The water falls from the spout into the tank and ends on its floor: no drop
// as drawn falls on through the tank and the cabinet onto the room's floor.
TEST_F(Matching, TheWaterEndsInTheTank) {
    placeAll(7);
    h->wait(1.05f);
    h->tap("tap");
    Obj wp = obj("wp");
    const float tankFloor = obj("water").position().y;  // the water rises from here
    th::render::EmitterTracker drops;
    float lowest = 1e9f;
    size_t seen = 0;
    for (int f = 0; f < 150; ++f) {
        h->frames(1);
        std::vector<th::render::ParticleSprite> out;
        drops.collect(1, *wp.data()->particles, e().time(), out);
        drops.endFrame();
        for (auto& p : out) lowest = std::min(lowest, wp.worldAffine().apply(p.pos).y);
        seen += out.size();
    }
    EXPECT_GT(seen, 100u) << "the water runs";
    EXPECT_GE(lowest, tankFloor - 0.1f);
}

TEST_F(Matching, TheTapFillsTheTankOnceAndNextLeadsToTheFeedingScene) {
    placeAll(7);
    h->wait(1.05f);
    Obj water = obj("water");
    EXPECT_FLOAT_EQ(water.scale().y, 0);

    h->tap("tap");
    EXPECT_EQ(alpha("ii2"), 0);
    EXPECT_TRUE(obj("wp").particlesPlaying());
    EXPECT_TRUE(obj("sh").soundPlaying());
    h->tap("tap");  // once-only: a second turn changes nothing
    EXPECT_EQ(sounds.played("fill"), 1);

    h->wait(1.5f);
    EXPECT_NEAR(water.scale().y, 0.5f, 0.03f);
    EXPECT_EQ(alpha("wateer"), 0);
    h->wait(1.5f);
    // The fill has ended: the tank is full, the water sound stops, one cheer.
    EXPECT_FLOAT_EQ(water.scale().y, 1);
    EXPECT_FALSE(obj("sh").soundPlaying());
    EXPECT_EQ(alpha("wateer"), 1);
    int cheers = sounds.played("cheer1") + sounds.played("cheer2") + sounds.played("cheer3");
    EXPECT_EQ(cheers, 1);
    for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;

    // "next" comes in after half a second and pulses; it loads scene 7.
    h->wait(0.4f);
    EXPECT_FLOAT_EQ(at("next").x, 9.4f);
    h->wait(1.2f);
    expectFloatEq(obj("next").position(), {game::kNextStop.x, game::kNextStop.y, 0});
    EXPECT_NE(obj("next").scale().x, 1.0f);
    h->tap("next");
    EXPECT_EQ(e().sceneIndex(), 7);
}

}  // namespace
