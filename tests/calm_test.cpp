// Calm motion, played from the real scene files with the grown-ups' corner
// around them: the celebration's hints glow steadily, its bursts are smaller,
// "next" pulses gently instead of bouncing, nothing springs past its place,
// and the long loops (the sun, the spinning bursts, the rocking buttons, the
// scrollers) go at half speed; with it off, all of it as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "corner/grownups.h"
#include "corner/settings.h"
#include "effects/effects.h"
#include "platform/engine_internal.h"
#include "platform/render/particle_look.h"
#include "scenes/s1/s1.h"
#include "shared/build_index.h"
#include "shared/layout.h"
#include "support/game_test.h"
#include "support/menu_launch.h"

namespace {

class Calm : public support::GameTest {
protected:
    menutest::FakeAudio audio;
    void TearDown() override {
        if (h) h->engine().setAudio(nullptr);
        h.reset();
    }
    void launch(bool calm) {
        corner::Settings s;
        s.calm = calm;
        startWithCorner(s, &audio);
        h->frames(1);
    }
    // The blinking hints' shown/hidden changes over ten seconds, switched on
    // as the light and wire scene's celebration switches them on.
    int hintChanges() {
        h->load(game::scene::kLightAndWire);
        h->frames(1);
        std::vector<th::Obj> hints;
        for (th::Obj o : e().objects())
            if (o.get<effects::BlinkEffect>()) hints.push_back(o);
        EXPECT_EQ(hints.size(), 3u);
        for (th::Obj o : hints)
            for (th::Obj p = o; p; p = p.parent()) p.setActive(true);
        h->frames(1);
        std::vector<float> last;
        for (th::Obj o : hints) last.push_back(o.sprite().color.a);
        int changes = 0;
        for (int f = 0; f < 600; ++f) {
            h->frames(1);
            for (size_t i = 0; i < hints.size(); ++i) {
                float a = hints[i].sprite().color.a;
                if (a != last[i]) ++changes;
                last[i] = a;
                if (e().calm()) {
                    EXPECT_EQ(a, 1.0f) << "a calm hint is always shown";
                }
            }
        }
        return changes;
    }
    // Particles of the ten pieces' finale burst drawn a quarter second in.
    size_t burst() {
        h->load(game::scene::kTenPieces);
        h->frames(1);
        th::Obj fx = obj("f222");
        fx.playParticles();
        h->wait(0.25f);
        th::render::EmitterTracker tracker;
        std::vector<th::render::ParticleSprite> drawn;
        tracker.collect(1, *fx.particles(), e().time(), drawn);
        return drawn.size();
    }
    // Degrees an object turns (its world angle, each frame's step however it
    // wraps) over that long; `rock`: the way back counts too.
    float turned(th::Obj o, float seconds, bool rock = false) {
        float sum = 0, last = o.rotation();
        for (int f = 0; f < int(seconds * 60); ++f) {
            h->frames(1);
            float d = std::remainder(o.rotation() - last, 360.0f);
            last = o.rotation();
            sum += rock ? std::abs(d) : -d;
        }
        return sum;
    }
    // The ten pieces' scene ends as its tenth piece goes in: "next" comes in.
    void endTenPieces() {
        h->load(game::scene::kTenPieces);
        h->frames(1);
        obj("s1").get<game::s1>()->i = 11;
        e().callMethod(obj("s1"), "move");
    }
    // Seconds until "next" stands at its stop, where it can be pressed.
    double nextComesIn() {
        endTenPieces();
        double from = e().time();
        EXPECT_TRUE(h->waitUntil([this] { return std::abs(at("next").x - game::kNextStop.x) < 1e-4f; }, 5));
        return e().time() - from;
    }
    // "next"'s height above its own size, at its highest once it has come in.
    float nextBounce() {
        endTenPieces();
        float top = 0;
        for (int f = 0; f < 4 * 60; ++f) {
            h->frames(1);
            top = std::max(top, obj("next").scale().x);
        }
        return top - 1;
    }
    // How far a scroller went in that long, on a scroll that jumps back every `period`.
    float scrolled(float seconds, float period, const std::function<float()>& where) {
        float from = where();
        h->wait(seconds);
        return std::abs(std::remainder(where() - from, period));
    }
};

TEST_F(Calm, HintsHoldStillBurstsHalveNextPulsesAndLoopsSlow) {
    struct Row {
        const char* what;
        std::function<double()> measure;
        double fullAtLeast;  // so that a row that measures nothing fails
        double calmShare;    // of the full motion's figure
        double near;
    };
    const double pace = th::Engine::kCalmLoopPace;
    const Row rows[] = {
        // The menu, straight after launch.
        {"the sun's turn in 2 s", [this] { return turned(obj("sun_rays"), 2); }, 10, pace, 1},
        {"the clouds' scroll in 2 s",
         [this] { return scrolled(2, 6, [this] { return at("clouds").x; }); }, 0.2, pace, 0.005},
        {"hint changes in 10 s", [this] { return hintChanges(); }, 20, 0, 0},
        {"a burst's particles", [this] { return double(burst()); }, 10, corner::kCalmParticles, 2},
        // "next" waits off screen from the start, turning and rocking.
        {"the burst behind \"next\": its turn in 2 s",
         [this] {
             h->load(game::scene::kTenPieces);
             return turned(obj("nextburst"), 2);
         },
         300, pace, 5},  // give or take the rocking of "next", which it sits on
        {"\"next\" rocking: degrees in 2 s", [this] { return turned(obj("next"), 2, true); }, 60, pace, 2},
        // It comes in as fast (a child may press it as soon), and then
        // pulses gently, a fifth of the bounce's height.
        {"seconds until \"next\" has come in", [this] { return nextComesIn(); }, 0.9, 1, 1.0 / 60},
        {"\"next\"'s bounce height", [this] { return nextBounce(); }, 0.15, 0.2, 0.01},
        {"the fish tank's ripples: the material's scroll in 2 s",
         [this] {
             h->load(game::scene::kFishTank);
             h->frames(1);
             std::string material = obj("ripples").sprite().material;
             return scrolled(2, 1, [this, material] { return e().materialOffset(material).x; });
         },
         0.05, pace, 0.002},
        // Nothing springs past its place: the exit dialog slides in and stops.
        {"the exit dialog's swing past its place",
         [this] {
             h->load(game::scene::kMenu);
             h->wait(12);
             h->back();
             float past = 0;
             for (int f = 0; f < 2 * 60; ++f) {
                 h->frames(1);
                 past = std::max(past, -obj("dialoge").position().x);
             }
             EXPECT_NEAR(obj("dialoge").position().x, 0, 1e-3f) << "it comes to its place all the same";
             return past;
         },
         0.5, 0, 1e-4},
    };
    std::vector<double> full, calm;
    launch(false);
    for (auto& r : rows) full.push_back(r.measure());
    launch(true);
    for (auto& r : rows) calm.push_back(r.measure());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_GE(full[i], rows[i].fullAtLeast) << "calm motion off";
        EXPECT_NEAR(calm[i], full[i] * rows[i].calmShare, rows[i].near) << "full " << full[i];
    }
}

TEST_F(Calm, IsAnOptionAndATileThatTurnItOnAndOff) {
    corner::Settings s;
    const corner::Option* o = corner::findOption("calm");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->apply(s, ""));
    EXPECT_TRUE(s.calm);

    launch(false);
    corner::GrownUps& g = *corner::GrownUps::of(e());
    g.tile("panel_calm");
    EXPECT_TRUE(g.settings().calm);
    EXPECT_EQ(obj("panel_calm_label").label().text, "Calm motion");
    g.tile("panel_calm");
    EXPECT_FALSE(g.settings().calm);
    EXPECT_EQ(obj("panel_calm_label").label().text, "Full motion");
}

}  // namespace
