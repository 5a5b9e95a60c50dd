// Synthesised sound clips: every recipe renders to a WAV file that sox reads
// as as loud as the others, unclipped, as long as its recipe says and ending
// in silence; bad and oversized recipes are refused in one line naming the
// key; the audio backend makes the clips it is asked for first, after the
// first frame, plays and stops them, and survives having no device.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "support/menu_launch.h"
#include "platform/app_loop.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/speech.h"
#include "platform/audio/synth.h"

namespace {

namespace fs = std::filesystem;

// What sox prints for `effects` on a file: "stat" lines ("Rough   frequency:
// 1234") or "stats" lines ("RMS lev dB  -18.00  -18.01  -17.99", of which the
// first figure, the whole file's).
std::map<std::string, double> sox(const std::string& wav, const std::string& effects) {
    std::string cmd = "sox '" + wav + "' -n " + effects + " 2>&1";
    std::map<std::string, double> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        size_t cut = s.find(':');
        size_t value = cut == std::string::npos ? (cut = s.find_first_of("-0123456789", 12)) : cut + 1;
        if (cut == std::string::npos) continue;
        std::string key = s.substr(0, cut);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        value = s.find_first_not_of(' ', value);
        if (value == std::string::npos) continue;
        out[key] = s.compare(value, 4, "-inf") == 0 ? -INFINITY : std::atof(s.c_str() + value);
    }
    pclose(p);
    return out;
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);  // a killed run's, of the same pid: its files would be in the way
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

nlohmann::json recipe(const std::string& name) {
    std::ifstream f(th::defaultAssetsDir() + "/sounds/" + name + ".json");
    return nlohmann::json::parse(f);
}

TEST(SoundClips, EveryClipIsAsLoudAsTheOthersUnclippedAndEndsInSilence) {
    ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is needed (scripts/setup installs it)";
    TempDir dir("th-sound");
    auto names = th::audio::clipNames(th::defaultAssetsDir());
    ASSERT_FALSE(names.empty());
    std::map<std::string, double> effects;
    double music = NAN;
    for (auto& n : names) {
        SCOPED_TRACE(n);
        std::string wav = dir.file(n + ".wav"), err;
        ASSERT_TRUE(th::audio::renderSoundWav(th::defaultAssetsDir(), n, wav, err)) << err;
        auto st = sox(wav, "stats");
        ASSERT_TRUE(st.count("Length s")) << "sox could not read " << wav;
        auto r = recipe(n);
        EXPECT_NEAR(st["Length s"], r["duration"].get<double>(), 0.0006);  // sox prints ms
        EXPECT_LE(st["Pk lev dB"], th::audio::kCeilingDb + 0.01);
        (n == "music" ? music : effects[n]) = st["RMS lev dB"];
        // A one-shot has died away before its end: no snap when it stops,
        // nor when a scene plays it over and over.
        if (!r["loop"].get<bool>()) {
            EXPECT_LT(sox(wav, "trim -0.01 stats")["RMS lev dB"], -60) << "the last 10 ms";
        }
    }
    auto [quietest, loudest] = std::minmax_element(effects.begin(), effects.end(),
                                                   [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LE(loudest->second - quietest->second, 2.0)
        << loudest->first << " at " << loudest->second << " dBFS RMS, " << quietest->first << " at " << quietest->second;
    EXPECT_NEAR(quietest->second, th::audio::kEffectLoudnessDb, 2.0);
    // The music sits a few dB under the effects.
    EXPECT_GE(quietest->second - music, 2.0) << "music at " << music;
    EXPECT_LE(loudest->second - music, 6.0) << "music at " << music;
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
                           {"soap", 1500, 9000}, {"save", 300, 3000},   {"tick", 200, 1500},   {"fizz", 1000, 6000}};
    TempDir dir("th-sound-hz");
    for (auto& w : kClips) {
        SCOPED_TRACE(w.clip);
        std::string wav = dir.file(std::string(w.clip) + ".wav"), err;
        ASSERT_TRUE(th::audio::renderSoundWav(th::defaultAssetsDir(), w.clip, wav, err)) << err;
        double hz = sox(wav, "stat")["Rough   frequency"];
        EXPECT_GE(hz, w.minHz);
        EXPECT_LE(hz, w.maxHz);
    }
}

TEST(SoundClips, LoopingClipsJoinWithoutAClick) {
    th::audio::Pcm pcm;
    std::string err;
    ASSERT_TRUE(th::audio::synthesiseClip(th::defaultAssetsDir(), "music", pcm, err)) << err;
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

// The page makes its clips a slice at a time between frames: the slices, of
// any size, add up to the same samples as one whole run, and a fault found
// late (a silent recipe) still ends the clip with its line.
TEST(SoundClips, ClipsMadeInSlicesAreTheClipsMadeWhole) {
    for (const std::string& name : th::audio::clipNames(th::defaultAssetsDir())) {
        SCOPED_TRACE(name);
        std::string text, err;
        ASSERT_TRUE(th::audio::readRecipe(th::defaultAssetsDir(), name, text, err)) << err;
        th::audio::Pcm whole;
        ASSERT_TRUE(th::audio::synthesise(text, whole, err)) << err;
        th::audio::ClipMaker maker;
        ASSERT_TRUE(maker.begin(text, err)) << err;
        int steps = 0;
        while (maker.step(997)) ++steps;
        ASSERT_TRUE(maker.made()) << maker.error();
        th::audio::Pcm sliced = maker.take();
        EXPECT_GT(steps, 3);
        EXPECT_EQ(sliced.samples, whole.samples);
        EXPECT_EQ(sliced.loop, whole.loop);
        EXPECT_EQ(sliced.duration, whole.duration);
    }
    th::audio::ClipMaker silent;
    std::string err;
    ASSERT_TRUE(silent.begin(R"({"duration": 0.2, "loop": false})", err));
    while (silent.step(100)) {
    }
    EXPECT_FALSE(silent.made());
    EXPECT_EQ(silent.error(), "/: expected a recipe that makes some sound");
    EXPECT_TRUE(silent.take().samples.empty());
}

// Every number of a recipe has a range: the ones that made the loader spin or
// eat memory, overflowed a conversion, or were clamped without a word.
TEST(SoundClips, BadRecipesAreRefusedInOneLineNamingTheKey) {
    struct Case {
        const char* recipe;
        const char* says;
    };
    const Case kCases[] = {
        {R"({"loop": false})", "/duration: expected a number above 0, at most 120"},
        {R"({"duration": 0.2})", "/loop: expected true or false"},
        {R"({"duration": -1, "loop": false})", "/duration: expected"},
        {R"({"duration": 1e9, "loop": false})", "/duration: expected"},
        {R"({"duration": 0.2, "loop": false, "layers": [{"wave": "kazoo"}]})", "/layers/0/wave: expected one of sine"},
        {R"({"duration": 0.2, "loop": false})", "/: expected a recipe that makes some sound"},
        {R"({"duration": 0.2, "loop": false, "tune": {"tracks": [{"notes": "H9"}]}})", "/tune/tracks/0/notes: expected notes such as C4"},
        {"not json", "(byte 2): expected well-formed JSON"},
        {R"([1, 2])", "/: expected an object"},
        {R"({"duration": 1, "loop": false, "lenght": 1})", "/lenght: expected one of the keys duration"},
        {R"({"duration": 1, "loop": false, "layers": [{"wave": "sine", "curve": "wobbly"}]})", "/layers/0/curve: expected exp or linear"},
        // A loop held for 1e9 seconds span the loader thread for ever.
        {R"({"duration": 1, "loop": true, "layers": [{"wave": "sine", "length": 1e9}]})",
         "/layers/0/length: expected a number from 0 to 120"},
        // A billion bubbles a second took 8 GB in 30 s.
        {R"({"duration": 1, "loop": false, "layers": [{"wave": "bubbles", "density": 1e9}]})",
         "/layers/0/density: expected a number from 0 to 1000"},
        {R"({"duration": 120, "loop": false, "layers": [{"wave": "bubbles", "density": 1000, "length": 100}]})",
         "/layers/0: expected at most 1000 s of sound"},
        {R"({"duration": 1, "loop": false, "layers": [{"repeat": 1e12}]})", "/layers/0/repeat: expected a whole number from 1 to 100"},
        {R"({"duration": 1, "loop": false, "layers": [{"start": 1.5}]})", "/layers/0: expected sound that begins before the clip ends"},
        {R"({"duration": 1, "loop": false, "layers": [{"repeat": 3, "every": 0.5}]})", "/layers/0/every: expected sound that begins"},
        // Float to integer out of range, and signed overflow.
        {R"({"duration": 1, "loop": false, "seed": 1e30, "layers": [{}]})", "/seed: expected a whole number from 0 to 4294967295"},
        {R"({"duration": 1, "loop": false, "seed": -1, "layers": [{}]})", "/seed: expected a whole number"},
        {R"({"duration": 1, "loop": false, "seed": 2.5, "layers": [{}]})", "/seed: expected a whole number"},
        {R"({"duration": 1, "loop": false, "tune": {"tracks": [{"notes": "C4:1e300"}]}})", "/tune/tracks/0/notes: expected a length"},
        {R"({"duration": 1, "loop": false, "tune": {"tracks": [{"notes": "C4:nan"}]}})", "/tune/tracks/0/notes: expected a length"},
        {R"({"duration": 1, "loop": false, "tune": {"tracks": [{"notes": "C99999999999"}]}})", "octaves 0 to 9"},
        {R"({"duration": 1, "loop": false, "tune": {"tracks": [{"notes": "C4+E4+G4+C5+E5+G5+C6+E6+G6"}]}})", "chords of 1 to 8"},
        {R"({"duration": 1, "loop": false, "tune": {"tempo": 60, "tracks": [{"notes": "C4 C4"}]}})",
         "/tune/tracks/0/notes: expected sound that begins before the clip ends"},
        {R"({"duration": 1, "loop": false, "tune": {"tempo": 0, "tracks": []}})", "/tune/tempo: expected a number from 20 to 1000"},
        // Once clamped in silence.
        {R"({"duration": 1, "loop": false, "layers": [{"pan": 2}]})", "/layers/0/pan: expected a number from -1 to 1"},
        {R"({"duration": 1, "loop": false, "layers": [{}], "echo": {"feedback": 1}})", "/echo/feedback: expected a number from 0 to 0.9"},
        {R"({"duration": 1, "loop": false, "layers": [{"sustain": 1.5}]})", "/layers/0/sustain: expected a number from 0 to 1"},
        // A key given twice is a fault, as in a scene file: the parser would keep the last silently.
        {R"({"duration": 1, "loop": false, "layers": [{}], "loop": true})", "/loop: expected each key once in its object, found twice"},
        {"{\"duration\": 1, \"loop\": false, \"layers\": [{\"a\\nb\": 1, \"a\\nb\": 2}]}",
         "/layers/0/a\\x0ab: expected each key once in its object, found twice"},
        // What a file puts in its keys never breaks the line.
        {"{\"duration\": 1, \"loop\": false, \"a/b\\u000ac\": 1}", "/a~1b\\x0ac: expected one of the keys"},
    };
    for (auto& c : kCases) {
        th::audio::Pcm pcm;
        std::string err;
        EXPECT_FALSE(th::audio::synthesise(c.recipe, pcm, err)) << c.recipe;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.recipe << " -> " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    // From a file, the line starts with the file, as a scene fault does.
    TempDir dir("th-sound-bad");
    fs::create_directories(dir.path / "sounds");
    std::ofstream(dir.file("sounds/long.json")) << kCases[11].recipe;
    th::audio::Pcm pcm;
    std::string err;
    EXPECT_FALSE(th::audio::synthesiseClip(dir.path.string(), "long", pcm, err));
    EXPECT_EQ(err, dir.file("sounds/long.json") + ": /layers/0/length: expected a number from 0 to 120");
}

TEST(SoundClips, RunningOutOfMemoryIsAnErrorNotAnAbort) {
#if defined(TH_SANITIZED)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    // A child with little address space to spare makes a two-minute clip.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
        rlimit lim{room, room};
        setrlimit(RLIMIT_AS, &lim);
        th::audio::Pcm pcm;
        std::string err;
        bool made = th::audio::synthesise(R"({"duration": 120, "loop": true, "layers": [{}]})", pcm, err);
        _exit(made ? 1 : err == "not enough memory to make the clip" ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: made the clip anyway; 2: some other error";
#endif
}

TEST(SoundBackend, MakesTheClipsAskedForFirstThenPlaysAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    th::sdl::SdlAudio audio(th::defaultAssetsDir());
    // The music is asked for in the first frame, before the device is open.
    unsigned music = audio.play("music", 0.5f, true);
    EXPECT_NE(music, 0u);
    std::vector<std::string> warnings;
    audio.start([&](const std::string& s) { warnings.push_back(s); });
    audio.waitReady();
    ASSERT_FALSE(audio.silent());
    auto order = audio.madeInOrder();
    EXPECT_EQ(order, [&] {
        auto names = th::audio::clipNames(th::defaultAssetsDir());
        std::erase(names, "music");
        names.insert(names.begin(), "music");
        return names;
    }()) << "the music first, then the rest by name";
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

TEST(SoundBackend, ABadRecipeIsOneWarningNamingItsFileAndKeyAndTheRestPlay) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir("th-sound-assets");
    fs::create_directories(dir.path / "sounds");
    fs::copy_file(th::defaultAssetsDir() + "/sounds/pop.json", dir.path / "sounds/pop.json");
    std::ofstream(dir.file("sounds/bad.json")) << R"({"duration": 1, "loop": false, "layers": [{"density": 1e9}]})";
    th::sdl::SdlAudio audio(dir.path.string());
    std::vector<std::string> warnings;
    audio.start([&](const std::string& s) { warnings.push_back(s); });
    audio.waitReady();
    audio.pump();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "sound recipe: " + dir.file("sounds/bad.json") + ": /layers/0/density: expected a number from 0 to 1000");
    EXPECT_GE(audio.channelOf(audio.play("pop", 1, false)), 0);
    EXPECT_EQ(audio.play("bad", 1, false), 0u);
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

// The real menu through the window's loop: its first frame is shown before
// the loader has made any sound, and its music plays once the loader is done.
// A frame that could not be shown (the page's art still on its way) does not
// count as the first.
TEST(SoundBackend, TheMenusFirstFrameIsShownBeforeAnySoundIsMade) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    th::Registry reg;
    registerGame(reg);
    th::Harness h(reg, menutest::freshMenu());
    th::sdl::SdlAudio audio(th::defaultAssetsDir());
    struct Presenter : th::AppPresenter {
        th::sdl::SdlAudio* audio;
        int unshown = 1;  // the first present waits for its art
        std::vector<bool> startedAtPresent;
        bool present(th::Engine&) override {
            startedAtPresent.push_back(audio->started());
            return unshown-- <= 0;
        }
    } presenter;
    presenter.audio = &audio;
    {
        th::AppLoop loop(h.engine(), {}, th::AppParts{&audio, nullptr, nullptr, &presenter});
        ASSERT_TRUE(loop.frame(1.0 / 60));
        EXPECT_FALSE(audio.started()) << "no frame on screen yet";
        ASSERT_TRUE(loop.frame(1.0 / 60));
        EXPECT_EQ(presenter.startedAtPresent, (std::vector<bool>{false, false}));
        EXPECT_TRUE(audio.started()) << "started once the first frame was shown";
        audio.waitReady();
        ASSERT_TRUE(loop.frame(1.0 / 60));
        th::Obj music = h.engine().find("music");
        ASSERT_TRUE(music.data() && music.data()->sound);
        EXPECT_GE(audio.channelOf(music.data()->sound->voice), 0) << "the menu's music plays";
        EXPECT_EQ(audio.madeInOrder().front(), "music");
    }
}

}  // namespace

namespace {

// A play that waited (for its clip, or for the page's first touch) starts by
// one rule on both backends: the music always; a short sound only while it
// still answers what asked for it.
TEST(WaitingSound, StartsOnlyWhileItStillAnswersWhatAskedForIt) {
    struct Case {
        const char* what;
        bool loop;
        double waited, length;
        bool starts;
    } cases[] = {
        {"the music, after the first touch", true, 9.0, 17.1, true},
        {"a cheer asked a moment ago", false, 0.2, 2.0, true},
        {"a cheer asked half a second ago", false, 0.5, 2.0, false},
        {"a pop that would be over", false, 0.12, 0.1, false},
        {"a pop just asked", false, 0.05, 0.1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(th::audio::startsLate(c.loop, c.waited, c.length), c.starts) << c.what;
}

// The desktop's speech: made in the game's process and handed on as samples at
// the mixer's rate; a new line or a cancel stops the one before.
TEST(SpeechBackend, LinesAreMadeInProcessAsSamplesAndNeverOverlap) {
    struct Made {
        std::vector<std::vector<int16_t>> lines;
        std::vector<unsigned> stopped;
    } made;
    th::sdl::EspeakSpeech speech({[&](std::vector<int16_t> s) {
                                      made.lines.push_back(std::move(s));
                                      return unsigned(made.lines.size());
                                  },
                                  [&](unsigned v) { made.stopped.push_back(v); }});
    if (!speech.hasVoice("en")) GTEST_SKIP() << "no espeak-ng library (scripts/setup installs it)";
    EXPECT_FALSE(speech.hasVoice("qq")) << "a language it has no voice for";
    speech.speak("Put the pieces in the tank!", "en");
    speech.waitIdle();
    ASSERT_EQ(made.lines.size(), 1u);
    const auto& s = made.lines[0];
    double seconds = double(s.size() / 2) / th::sdl::kAudioRate;
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 4.0) << "about as long as the words take to say";
    double energy = 0;
    int peak = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        EXPECT_EQ(s[i], s[i + 1]) << "the same in both ears";
        energy += double(s[i]) * s[i];
        peak = std::max(peak, std::abs(int(s[i])));
    }
    EXPECT_GT(std::sqrt(energy / double(s.size() / 2)), 300) << "it is heard";
    EXPECT_LT(peak, 32767);

    speech.speak("Well done!", "en");
    speech.waitIdle();
    ASSERT_EQ(made.lines.size(), 2u);
    EXPECT_EQ(made.stopped, std::vector<unsigned>{1}) << "the first line stops for the second";
    speech.cancel();
    EXPECT_EQ(made.stopped, (std::vector<unsigned>{1, 2}));
}

}  // namespace
