// tinyhands: the game, its headless harness and its scene checker.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#ifdef TH_HAVE_SDL
#include "platform/sdl/sdl_app.h"
#endif

namespace {

// Exit codes, also in the README.
constexpr int kOk = 0;
constexpr int kFailed = 1;   // a script step, a strict-mode fault or autoplay failed
constexpr int kUsage = 2;    // unknown option or bad value
constexpr int kNoDisplay = 3;
constexpr int kBadScene = 4;  // a scene file fault or a build index with no scene
constexpr int kBadData = 5;   // the cooked atlas or the font is missing or broken

const char* kUsageText =
    "usage: tinyhands [options]\n"
    "  (no options)            open the window and play from the main menu\n"
    "  --window WxH            window size (default 1280x720)\n"
    "  --fullscreen            start full screen (F11 toggles)\n"
    "  --ads on|off            draw advert previews (calls are recorded either way)\n"
    "  --renderer auto|software|gl       auto: software without a GPU\n"
    "  --frames N              quit after N frames (benchmarks); --uncapped: no 60 Hz limit\n"
    "  --print-first-frame     print \"first-frame <unix seconds>\" after the first present\n"
    "  --debug-overlay         start with the debug overlay (F3 toggles)\n"
    "  --atlas DIR             the cooked atlas (default: TH_ATLAS, else the build tree)\n"
    "  --render-sound NAME OUT.wav       synthesise one sound clip to a WAV file\n"
    "  --headless              no window, no audio, fixed 1/60 s steps\n"
    "  --scene N               start at build index N (default 0)\n"
    "  --script FILE           run a harness script (headless)\n"
    "  --seconds S             headless without a script: play S seconds of game time\n"
    "  --seed S                random seed (default 1)\n"
    "  --strict                scene faults end the run with exit code 1\n"
    "  --autoplay              the game plays itself\n"
    "  --screenshot DIR --at T1,T2,...   write PNG frames at those game times\n"
    "  --check-scenes [FILE...]          check the shipped scenes or the named files\n"
    "  --assets DIR            the assets folder\n";

struct Options {
    bool headless = false, fullscreen = false, ads = true, strict = false, autoplay = false, check = false;
    bool printFirst = false, uncapped = false, overlay = false;
    int maxFrames = 0;
    std::string renderer = "auto", atlas, soundName, soundOut;
    int scene = 0, width = 1280, height = 720;
    uint64_t seed = 1;
    double seconds = 10;
    std::string script, screenshotDir, assets = th::defaultAssetsDir();
    std::vector<double> at;
    std::vector<std::string> checkFiles;
};

bool parseInt(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

int usageError(const std::string& msg) {
    std::cerr << "tinyhands: " << msg << "\n" << kUsageText;
    return kUsage;
}

int checkScenes(const Options& o, const th::Registry& reg) {
    std::vector<std::string> files = o.checkFiles;
    if (files.empty()) {
        th::SceneLibrary lib(o.assets);
        if (auto err = lib.loadIndex()) {
            std::cerr << *err << "\n";
            return kBadScene;
        }
        for (int i = 0; i < 64; ++i)
            if (auto f = lib.fileFor(i)) files.push_back(*f);
        if (files.empty()) {
            std::cerr << o.assets << "/scenes/index.json: no scenes\n";
            return kBadScene;
        }
    }
    for (auto& f : files) {
        auto r = th::parseSceneFile(f, o.assets, reg);
        if (auto* e = std::get_if<th::SceneError>(&r)) {
            std::cerr << e->message << "\n";
            return kBadScene;
        }
        std::cout << "ok " << f << "\n";
    }
    return kOk;
}

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream f(path, std::ios::binary);
    ok = bool(f);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int runHeadless(const Options& o, const th::Registry& reg) {
    th::Harness::Options ho;
    ho.scene = -1;
    ho.seed = o.seed;
    ho.strict = o.strict;
    ho.assetsDir = o.assets;
    std::unique_ptr<th::Harness> h;
    try {
        h = std::make_unique<th::Harness>(reg, ho);
        h->engine().log().echo = [](th::Log::Level l, const std::string& s) {
            if (l == th::Log::Level::Error || l == th::Log::Level::Fault || l == th::Log::Level::Warn)
                std::cerr << th::Log::levelName(l) << ": " << s << "\n";
        };
        h->autoplay = [](th::Harness& hh, int t, double m) { return autoplay::playUntil(hh, t, m); };
        h->load(o.scene);
    } catch (const std::exception& e) {
        std::cerr << "tinyhands: " << e.what() << "\n";
        return kBadScene;
    }
#ifdef TH_HAVE_SDL
    std::unique_ptr<th::sdl::Screenshots> shots;
    size_t nextShot = 0;
    if (!o.screenshotDir.empty()) {
        shots = std::make_unique<th::sdl::Screenshots>(o.assets, o.width, o.height, o.atlas);
        if (!shots->ok()) {
            std::cerr << "tinyhands: " << shots->error() << "\n";
            return kBadData;
        }
        h->afterFrame = [&](th::Harness& hh) {
            while (nextShot < o.at.size() && hh.engine().time() >= o.at[nextShot] - 1e-6) {
                char name[64];
                std::snprintf(name, sizeof name, "/frame-%07.3f.png", o.at[nextShot]);
                std::string path = o.screenshotDir + name;
                if (!shots->write(hh.engine(), path)) std::cerr << "tinyhands: " << shots->error() << "\n";
                else std::cout << "wrote " << path << "\n";
                ++nextShot;
            }
        };
    }
#else
    if (!o.screenshotDir.empty()) {
        std::cerr << "tinyhands: this build has no renderer for --screenshot\n";
        return kFailed;
    }
#endif
    try {
        if (!o.script.empty()) {
            bool ok = false;
            std::string text = readFile(o.script, ok);
            if (!ok) {
                std::cerr << "tinyhands: cannot read script " << o.script << "\n";
                return kUsage;
            }
            h->runScript(text, std::cout);
        } else {
            double until = o.seconds;
            if (!o.at.empty()) until = std::max(until, o.at.back() + 0.001);
            if (o.autoplay) {
                autoplay::Player player(h->engine());
                while (h->engine().time() < until && !h->engine().services().quitRequested()) {
                    player.beforeFrame();
                    h->frames(1);
                }
                std::cout << "autoplay: scene " << h->engine().sceneIndex() << " at " << h->engine().time() << " s\n";
            } else {
                h->wait(float(until));
            }
        }
    } catch (const th::ScriptError& e) {
        std::cerr << o.script << ": " << e.what() << "\n";
        return kFailed;
    } catch (const th::StrictFault& e) {
        std::cerr << "tinyhands: strict mode: " << e.what() << "\n";
        return kFailed;
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            (void)what;
            return &args[++i];
        };
        long v = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--strict") o.strict = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--print-first-frame") o.printFirst = true;
        else if (a == "--uncapped") o.uncapped = true;
        else if (a == "--debug-overlay") o.overlay = true;
        else if (a == "--frames") {
            auto s = value("N");
            if (!s || !parseInt(*s, 1, 100000000, v)) return usageError("--frames needs a frame count");
            o.maxFrames = int(v);
        } else if (a == "--renderer") {
            auto s = value("auto|software|gl");
            if (!s || (*s != "auto" && *s != "software" && *s != "gl")) return usageError("--renderer needs auto, software or gl");
            o.renderer = *s;
        } else if (a == "--atlas") {
            auto s = value("DIR");
            if (!s) return usageError("--atlas needs a folder");
            o.atlas = *s;
        } else if (a == "--render-sound") {
            if (i + 2 >= args.size()) return usageError("--render-sound needs a clip name and a WAV file");
            o.soundName = args[++i];
            o.soundOut = args[++i];
        }
        else if (a == "--help" || a == "-h") {
            std::cout << kUsageText;
            return kOk;
        } else if (a == "--check-scenes") {
            o.check = true;
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkFiles.push_back(args[++i]);
        } else if (a == "--scene") {
            auto s = value("N");
            if (!s || !parseInt(*s, 0, 1000, v)) return usageError("--scene needs a build index");
            o.scene = int(v);
        } else if (a == "--seed") {
            auto s = value("S");
            if (!s || !parseInt(*s, 0, 0x7fffffffL, v)) return usageError("--seed needs a whole number");
            o.seed = uint64_t(v);
        } else if (a == "--script") {
            auto s = value("FILE");
            if (!s) return usageError("--script needs a file");
            o.script = *s;
        } else if (a == "--assets") {
            auto s = value("DIR");
            if (!s) return usageError("--assets needs a folder");
            o.assets = *s;
        } else if (a == "--seconds") {
            auto s = value("S");
            char* end = nullptr;
            if (!s || (o.seconds = std::strtod(s->c_str(), &end), *end) || o.seconds < 0 || o.seconds > 1e6)
                return usageError("--seconds needs a number of seconds");
        } else if (a == "--window") {
            auto s = value("WxH");
            int w = 0, h = 0;
            char x = 0;
            if (!s || std::sscanf(s->c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 160 || h < 90 || w > 16384 ||
                h > 16384)
                return usageError("--window needs a size like 1280x720");
            o.width = w;
            o.height = h;
        } else if (a == "--ads") {
            auto s = value("on|off");
            if (!s || (*s != "on" && *s != "off")) return usageError("--ads needs on or off");
            o.ads = *s == "on";
        } else if (a == "--screenshot") {
            auto s = value("DIR");
            if (!s) return usageError("--screenshot needs a folder");
            o.screenshotDir = *s;
        } else if (a == "--at") {
            auto s = value("T1,T2");
            if (!s) return usageError("--at needs game times like 1,2.5");
            std::stringstream ss(*s);
            std::string t;
            while (std::getline(ss, t, ',')) {
                char* end = nullptr;
                double d = std::strtod(t.c_str(), &end);
                if (t.empty() || *end || d < 0) return usageError("--at needs game times like 1,2.5");
                o.at.push_back(d);
            }
            std::sort(o.at.begin(), o.at.end());
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (!o.screenshotDir.empty() && o.at.empty()) return usageError("--screenshot needs --at T1,T2,...");
    if (!o.script.empty() && !o.headless) return usageError("--script runs headless: add --headless");

    if (!o.soundName.empty()) {
#ifdef TH_HAVE_SDL
        std::string err;
        if (!th::sdl::renderSoundWav(o.assets, o.soundName, o.soundOut, err)) {
            std::cerr << "tinyhands: " << err << "\n";
            return kBadData;
        }
        return kOk;
#else
        return usageError("this build has no sound synthesis");
#endif
    }
    th::Registry reg;
    registerGame(reg);
    if (o.check) return checkScenes(o, reg);
    if (o.headless || !o.screenshotDir.empty()) return runHeadless(o, reg);
#ifdef TH_HAVE_SDL
    th::EngineConfig cfg;
    cfg.seed = o.seed;
    cfg.strict = o.strict;
    cfg.assetsDir = o.assets;
    th::Engine engine(reg, cfg);
    engine.log().echo = [](th::Log::Level l, const std::string& s) {
        std::cerr << th::Log::levelName(l) << ": " << s << "\n";
    };
    std::string err;
    if (!engine.loadSceneNow(o.scene, &err)) {
        std::cerr << "tinyhands: " << err << "\n";
        return kBadScene;
    }
    th::sdl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.adsPreview = o.ads;
    wo.maxFrames = o.maxFrames;
    wo.printFirstPresent = o.printFirst;
    wo.uncapped = o.uncapped;
    wo.renderer = o.renderer;
    wo.atlasDir = o.atlas;
    wo.debugOverlay = o.overlay;
    try {
        if (o.autoplay) {
            autoplay::Player player(engine);
            wo.closeAdverts = true;
            uint64_t loads = engine.loadCount();
            int code = th::sdl::runWindow(engine, wo, [&] {
                // One line a scene, so that a long run shows where it is.
                if (engine.loadCount() != loads) {
                    loads = engine.loadCount();
                    std::cout << "autoplay: scene " << engine.sceneIndex() << " loaded at " << engine.time() << " s"
                              << std::endl;
                }
                player.beforeFrame();
            });
            std::cout << "autoplay: scene " << engine.sceneIndex() << " at " << engine.time() << " s\n";
            return code;
        }
        return th::sdl::runWindow(engine, wo);
    } catch (const th::StrictFault& e) {
        std::cerr << "tinyhands: strict mode: " << e.what() << "\n";
        return kFailed;
    }
#else
    std::cerr << "tinyhands: this build has no window; run with --headless\n";
    return kNoDisplay;
#endif
}
