// The mix: everything the game plays summed by one mixer, under one ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "app/register.h"
#include "autoplay/player.h"
#include "support/menu_launch.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/harness/harness.h"

namespace {

using th::audio::Mixer;

const int kFullScale = 32767;
// Decibels become amplitude as 10^(dB/20), scaled to 16 bits and rounded to nearest: 0 dB would
// give 32767 and -6 dB would give 16422.
const int kCeiling = int(std::pow(10.0, th::audio::kCeilingDb / 20) * 32767.0 + 0.5);

// Interleaved stereo, so the vector holds 2 * frames samples. The level is constant, so a check
// can read whichever frame it likes while the clip plays.
std::shared_ptr<const std::vector<int16_t>> steady(int16_t left, int16_t right, size_t frames) {
    auto v = std::make_shared<std::vector<int16_t>>();
    for (size_t i = 0; i < frames; ++i) v->insert(v->end(), {left, right});
    return v;
}

TEST(Mixer, ManyLoudVoicesStayUnderTheCeilingAndAQuietOnePassesUntouched) {
    Mixer m;
    m.addClip("loud", steady(26000, -26000, 4410));
    m.addClip("soft", steady(3000, -1000, 4410));
    std::vector<int16_t> out(2 * 441);
    m.play(1, "soft", 1, false);
    m.mix(out.data(), 441);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[1], -1000);
    EXPECT_EQ(m.limited(), 0u) << "nothing near the ceiling is touched";

    // Voice 1 has used only 441 of its 4410 frames and still holds a slot. These kVoices new
    // voices are therefore one too many, and the last, numbered 1 + kVoices, finds no slot.
    for (unsigned v = 2; v < 2 + Mixer::kVoices; ++v) m.play(v, "loud", 1, true);
    EXPECT_LT(m.slotOf(1 + Mixer::kVoices), 0) << "a voice past the last slot is not played";
    m.mix(out.data(), 441);
    EXPECT_LE(m.peak(), kCeiling);
    EXPECT_GE(m.peak(), kCeiling - 1) << "held at the ceiling, not far under it";

    // Once the loud voices stop, the limiter lets go within half a second.
    for (unsigned v = 2; v < 2 + Mixer::kVoices; ++v) m.stop(v);
    // Looped, because the recovery below lasts 50 * 441 = 22050 frames, half a second, and the
    // clip has only 4410. Voice 1 runs out on the way, so the final level is one soft voice, 3000,
    // not two.
    m.play(100, "soft", 1, true);
    m.mix(out.data(), 441);
    EXPECT_LT(out.end()[-2], 2000) << "still turned down just after";
    for (int i = 0; i < 50; ++i) m.mix(out.data(), 441);
    EXPECT_NEAR(out.end()[-2], 3000, 10);
}

TEST(Mixer, TheQuietLevelsAndMonoApplyToTheWholeSum) {
    struct Case {
        float gain;
        bool mono;
        int left, right;
    } cases[] = {{1, false, 8000, -2000}, {0.5f, false, 4000, -1000}, {0.25f, false, 2000, -500},
                 {1, true, 3000, 3000},   {0.5f, true, 1500, 1500}};
    // The clips sum to 8000 left and -2000 right. Mono puts the average, (8000 - 2000) / 2 = 3000,
    // on both sides, and a gain of 0.5 then makes it 1500.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << (c.mono ? " mono" : " stereo"));
        Mixer m;
        m.addClip("a", steady(6000, 0, 100));
        m.addClip("b", steady(2000, -2000, 100));
        m.setOutput(c.gain, c.mono);
        m.play(1, "a", 1, false);
        m.play(2, "b", 1, false);
        std::vector<int16_t> out(2 * 10);
        m.mix(out.data(), 10);
        EXPECT_EQ(out[2], c.left);
        EXPECT_EQ(out[3], c.right);
    }
}

TEST(Mixer, AOneShotEndsAndALoopWrapsRound) {
    Mixer m;
    auto ramp = std::make_shared<std::vector<int16_t>>();
    // The casts are needed: i * 100 is an int, and a braced list refuses to narrow it.
    for (int16_t i = 1; i <= 4; ++i) ramp->insert(ramp->end(), {int16_t(i * 100), int16_t(i * 100)});
    m.addClip("ramp", ramp);
    m.play(1, "ramp", 1, false);
    m.play(2, "ramp", 0.5f, true);
    std::vector<int16_t> out(2 * 6);
    m.mix(out.data(), 6);
    // Frame 0 is 100 from the one-shot plus 50 from the half-volume loop; frame 3 is 400 + 200.
    // From frame 4 the loop starts again at 50.
    int expected[] = {150, 300, 450, 600, 50, 100};  // the loop alone after the one-shot's end
    for (int f = 0; f < 6; ++f) EXPECT_EQ(out[2 * f], expected[f]) << "frame " << f;
    EXPECT_LT(m.slotOf(1), 0);
    EXPECT_GE(m.slotOf(2), 0);
    EXPECT_FALSE(m.play(3, "no such clip", 1, false));
}

// Sound as the device would take it: every clip the recipes make, each frame's
// share of samples summed as the window's callback sums them.
struct MixedAudio : th::AudioBackend {
    Mixer mixer;
    // Voice numbers start at 1 because play() returns 0 when the mixer refuses a clip.
    unsigned next = 1;
    std::map<std::string, int> plays;
    std::vector<int16_t> buffer = std::vector<int16_t>(2 * 735);
    MixedAudio() {
        for (auto& name : th::audio::clipNames(th::defaultAssetsDir())) {
            th::audio::Pcm pcm;
            std::string err;
            EXPECT_TRUE(th::audio::synthesiseClip(th::defaultAssetsDir(), name, pcm, err)) << err;
            mixer.addClip(name, std::make_shared<const std::vector<int16_t>>(std::move(pcm.samples)));
        }
    }
    unsigned play(const std::string& clip, float volume, bool loop) override {
        // Counted before the mixer is asked, so a request that gets no voice still counts.
        plays[clip]++;
        unsigned v = next++;
        return mixer.play(v, clip, volume, loop) ? v : 0;
    }
    void stop(unsigned voice) override { mixer.stop(voice); }
    void setVolume(unsigned voice, float volume) override { mixer.setVolume(voice, volume); }
    void setOutput(float gain, bool mono) override { mixer.setOutput(gain, mono); }
    void frame() { mixer.mix(buffer.data(), 735); }  // 1/60 s at 44.1 kHz
};

TEST(Mix, AWholeAutoplayedChainThroughTheMixerNeverReachesFullScale) {
    th::Registry reg;
    registerGame(reg);
    auto o = menutest::freshMenu();
    o.scene = -1;
    th::Harness h(reg, o);
    MixedAudio audio;
    h.engine().setAudio(&audio);
    h.afterFrame = [&](th::Harness&) { audio.frame(); };
    // Loaded only after the backend and the frame hook are in place, so sounds from the first
    // scene's start are mixed too.
    h.load(0);
    // The run must end back in scene 0, which the last playUntil waits for. The setting outlives
    // the harness, so Replay is put back afterwards.
    autoplay::setClosing(autoplay::Closing::Home);
    for (int target = 1; target <= 7; ++target) ASSERT_TRUE(autoplay::playUntil(h, target, 900)) << target;
    ASSERT_TRUE(autoplay::playUntil(h, 0, 900));
    autoplay::setClosing(autoplay::Closing::Replay);
    // Locals are destroyed in reverse order, so audio goes before h; without this the engine would
    // be left pointing at a dead backend.
    h.engine().setAudio(nullptr);

    EXPECT_GT(audio.plays["spark"], 0) << "the lamp scene's crackle was part of the run";
    EXPECT_GT(audio.plays["music"], 0);
    EXPECT_EQ(audio.plays["save"], 10) << "the mini game's ten saves were heard through the mix";
    EXPECT_LT(audio.mixer.peak(), kFullScale);
    EXPECT_LE(audio.mixer.peak(), kCeiling);
    // A silent run would pass both upper limits, so the peak must also exceed a quarter of the
    // ceiling.
    EXPECT_GT(audio.mixer.peak(), kCeiling / 4) << "the run was heard at all";
    std::cout << "[ mix ] peak " << audio.mixer.peak() << ", " << audio.mixer.limited()
              << " samples turned down by the limiter\n";
}

}  // namespace
