// Synthesised sound clips: every recipe renders to a WAV file that sox reads
// as not silent, below -1 dBFS and as long as its recipe says; the audio
// backend plays, stops and survives having no device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/harness/harness.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/synth.h"

namespace {

namespace fs = std::filesystem;

// sox's "stat" figures for a file.
std::map<std::string, double> soxStat(const std::string& wav) {
    std::string cmd = "sox '" + wav + "' -n stat 2>&1";
    std::map<std::string, double> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        auto colon = s.find(':');
        if (colon == std::string::npos) continue;
        std::string key = s.substr(0, colon);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        out[key] = std::atof(s.c_str() + colon + 1);
    }
    pclose(p);
    return out;
}

double recipeDuration(const std::string& name) {
    std::ifstream f(th::defaultAssetsDir() + "/sounds/" + name + ".json");
    return nlohmann::json::parse(f).at("duration").get<double>();
}

TEST(SoundClips, EveryRecipeRendersAudibleUnclippedAndOfItsLength) {
    ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is needed (scripts/setup installs it)";
    fs::path dir = fs::temp_directory_path() / ("th-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto names = th::sdl::clipNames(th::defaultAssetsDir());
    ASSERT_FALSE(names.empty());
    const double kMinus1dB = std::pow(10.0, -1.0 / 20);
    for (auto& n : names) {
        SCOPED_TRACE(n);
        std::string wav = (dir / (n + ".wav")).string(), err;
        ASSERT_TRUE(th::sdl::renderSoundWav(th::defaultAssetsDir(), n, wav, err)) << err;
        auto st = soxStat(wav);
        ASSERT_TRUE(st.count("Length (seconds)")) << "sox could not read " << wav;
        EXPECT_NEAR(st["Length (seconds)"], recipeDuration(n), 1.0 / 44100);
        double peak = std::max(std::abs(st["Maximum amplitude"]), std::abs(st["Minimum amplitude"]));
        EXPECT_LT(peak, kMinus1dB);
        EXPECT_GT(peak, 0.1);
        EXPECT_GT(st["RMS     amplitude"], 0.02);
    }
    fs::remove_all(dir);
}

TEST(SoundClips, TheClipsTheScenesNameExistAndSoundLikeThemselves) {
    // sox's rough frequency: bright noisy clips high, pops and bubbles low.
    struct Want {
        const char* clip;
        double minHz, maxHz;
    };
    const Want kClips[] = {{"pop", 150, 1500},    {"click", 800, 6000},   {"tap", 200, 2000},   {"cheer1", 200, 3000},
                           {"cheer2", 200, 3000}, {"cheer3", 200, 3000},  {"spark", 3000, 12000}, {"water", 200, 3000},
                           {"squeeze", 100, 1500}, {"cut", 3000, 12000},  {"splash", 1500, 9000}, {"music", 150, 2000},
                           {"fish", 100, 1500},   {"shower", 3000, 12000}, {"pour", 500, 5000}, {"fill", 300, 4000},
                           {"soap", 1500, 9000}};
    fs::path dir = fs::temp_directory_path() / ("th-sound-hz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (auto& w : kClips) {
        SCOPED_TRACE(w.clip);
        std::string wav = (dir / (std::string(w.clip) + ".wav")).string(), err;
        ASSERT_TRUE(th::sdl::renderSoundWav(th::defaultAssetsDir(), w.clip, wav, err)) << err;
        double hz = soxStat(wav)["Rough   frequency"];
        EXPECT_GE(hz, w.minHz);
        EXPECT_LE(hz, w.maxHz);
    }
    fs::remove_all(dir);
}

TEST(SoundClips, LoopingClipsJoinWithoutAClick) {
    th::sdl::Pcm pcm;
    std::string err;
    ASSERT_TRUE(th::sdl::synthesiseClip(th::defaultAssetsDir(), "music", pcm, err)) << err;
    ASSERT_TRUE(pcm.loop);
    // The jump from the last frame to the first is no bigger than the clip's
    // own big steps between neighbouring frames.
    std::vector<int> steps;
    for (size_t i = 1; i < pcm.frames(); ++i) steps.push_back(std::abs(pcm.samples[2 * i] - pcm.samples[2 * i - 2]));
    std::sort(steps.begin(), steps.end());
    int p999 = steps[steps.size() * 999 / 1000];
    int seam = std::abs(pcm.samples[0] - pcm.samples[2 * (pcm.frames() - 1)]);
    EXPECT_LE(seam, p999);
}

TEST(SoundClips, BadRecipesAreRefusedWithAReason) {
    struct Case {
        const char* recipe;
        const char* says;
    };
    const Case kCases[] = {
        {"{\"loop\": false}", "duration"},
        {"{\"duration\": 0.2}", "loop"},
        {"{\"duration\": -1, \"loop\": false}", "duration"},
        {"{\"duration\": 0.2, \"loop\": false, \"layers\": [{\"wave\": \"kazoo\"}]}", "kazoo"},
        {"{\"duration\": 0.2, \"loop\": false}", "no sound"},
        {"{\"duration\": 0.2, \"loop\": false, \"tune\": {\"tracks\": [{\"notes\": \"H9\"}]}}", "H9"},
        {"not json", "JSON"},
    };
    for (auto& c : kCases) {
        th::sdl::Pcm pcm;
        std::string err;
        EXPECT_FALSE(th::sdl::synthesise(c.recipe, pcm, err)) << c.recipe;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.recipe << " -> " << err;
    }
}

TEST(SoundBackend, PlaysStopsAndStartsPlaysAskedForBeforeItWasReady) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    th::sdl::SdlAudio audio(th::defaultAssetsDir());
    // The music is asked for in the first frame, before the device is open.
    unsigned music = audio.play("music", 0.5f, true);
    EXPECT_NE(music, 0u);
    std::vector<std::string> warnings;
    audio.start([&](const std::string& s) { warnings.push_back(s); });
    audio.waitReady();
    ASSERT_FALSE(audio.silent());
    audio.pump();
    EXPECT_GE(audio.channelOf(music), 0) << "the waiting loop started";
    unsigned pop = audio.play("pop", 1, false);
    EXPECT_GE(audio.channelOf(pop), 0);
    EXPECT_NE(audio.channelOf(pop), audio.channelOf(music));
    audio.stop(music);
    EXPECT_EQ(audio.channelOf(music), -1);
    EXPECT_EQ(audio.play("no_such_clip", 1, false), 0u);
    EXPECT_TRUE(warnings.empty());
}

TEST(SoundBackend, NoDeviceMeansSilenceAndOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    th::sdl::SdlAudio audio(th::defaultAssetsDir());
    std::vector<std::string> warnings;
    audio.start([&](const std::string& s) { warnings.push_back(s); });
    audio.waitReady();
    audio.pump();
    audio.pump();
    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(audio.play("pop", 1, false), 0u);
    audio.stop(12345);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("silent"), std::string::npos);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
