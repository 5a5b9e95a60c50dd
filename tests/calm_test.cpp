// Calm motion, played from the real scene files with the grown-ups' corner
// around them: the celebration's hints glow steadily, its bursts are smaller,
// the menu's sun turns slower; with it off, all of it as before.
#include <gtest/gtest.h>

#include <vector>

#include "corner/grownups.h"
#include "corner/settings.h"
#include "effects/effects.h"
#include "platform/engine_internal.h"
#include "platform/render/particle_look.h"
#include "shared/build_index.h"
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
                if (corner::calm(e())) {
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
    float sunTurned(float seconds) {
        float from = obj("sun_rays").rotation();
        h->wait(seconds);
        float d = from - obj("sun_rays").rotation();
        return d < 0 ? d + 360 : d;
    }
};

TEST_F(Calm, HintsHoldStillBurstsHalveAndTheSunSlows) {
    launch(false);
    float sunFull = sunTurned(2);
    int blinksFull = hintChanges();
    size_t burstFull = burst();

    launch(true);
    float sunCalm = sunTurned(2);
    int blinksCalm = hintChanges();
    size_t burstCalm = burst();

    EXPECT_GT(blinksFull, 20) << "the hints blink when calm motion is off";
    EXPECT_EQ(blinksCalm, 0);
    ASSERT_GT(burstFull, 10u);
    EXPECT_NEAR(double(burstCalm), double(burstFull) * double(corner::kCalmParticles), 2.0);
    ASSERT_GT(sunFull, 10.0f);
    EXPECT_NEAR(sunCalm, sunFull * corner::kCalmLoops, 1.0f);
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
