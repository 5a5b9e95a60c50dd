// tinyhands's command line: the game, its headless harness and its scene checker.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>  // the harness prints a script's replies to a stream
#include <optional>
#include <string>
#include <vector>

#include "app/register.h"
#include "app/tinyhands.h"
#include "autoplay/player.h"
#include "corner/grownups.h"
#include "corner/settings.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/keep.h"
#include "platform/harness/harness.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"
#ifdef TH_HAVE_SDL
#include "platform/sdl/sdl_app.h"
#endif
#ifdef TH_HAVE_WEB
#include "platform/web/web_app.h"
#endif

namespace {

// Exit codes, also in the README.
constexpr int kOk = 0;
constexpr int kFailed = 1;   // a script step, a strict-mode fault, autoplay or a screenshot failed
constexpr int kUsage = 2;    // unknown option or bad value
constexpr int kNoDisplay = 3;
constexpr int kBadScene = 4;  // a scene file fault or a build index with no scene
// Its uses sit in blocks compiled only with TH_HAVE_SDL, so a build without SDL leaves the
// constant unused, and the attribute keeps the compiler from warning about it.
[[maybe_unused]] constexpr int kBadData = 5;  // the cooked atlas or the font is missing or broken

// Game time a run may ask for (--seconds, --at): far beyond any session, and finite.
constexpr double kMaxSeconds = 1e6;

// The terminal through stdio: iostreams would bring their locale machinery
// into the web build, a large share of its code.
void out(const std::string& s) { std::fputs(s.c_str(), stdout); }
#ifdef TH_HAVE_WEB
// A family sees no terminal: the page shows the last line written there when
// the game cannot start.
std::string gLastErr;
#endif
void err(const std::string& s) {
    std::fputs(s.c_str(), stderr);
#ifdef TH_HAVE_WEB
    gLastErr = s;
#endif
}
// A number as a stream prints one by default (six significant digits).
std::string printed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Options {
    bool help = false, headless = false, fullscreen = false, ads = true, strict = false, autoplay = false;
    bool check = false, printFirst = false, uncapped = false, overlay = false, verbose = false;
    bool fixedStep = false, fullRedraw = false;
    int maxFrames = 0;
    std::string renderer = "auto", atlas, soundName, soundOut;
    int scene = 0, width = 1280, height = 720;
    bool sizeAsked = false;  // --window given: the window takes that size, not the display's fit
    uint64_t seed = 1;
    double seconds = 10;
    std::string script, screenshotDir, assets = th::defaultAssetsDir();
    std::string language;  // empty: the system's
    std::vector<double> at;
    std::vector<std::string> checkFiles;
    corner::Settings corner;
    // The grown-ups' options as given, in order, to lay over what the device remembers.
    std::vector<std::pair<const corner::Option*, std::string>> cornerGiven;
    bool noRemember = false;
    std::vector<std::string> addressWarnings;  // the page's address: values no option takes
};

// ---- reading the command line ----------------------------------------------

// The words after the program's name, read from left to right.
class Args {
public:
    explicit Args(std::vector<std::string> words) : w_(std::move(words)) {}
    bool done() const { return i_ >= w_.size(); }
    // The caller must check done() first, since this reads without a bounds test. The reference
    // points into w_, which does not change after construction, so it holds as long as the Args
    // object does.
    const std::string& next() { return w_[i_++]; }
    // The next word as an option's value; null when there is none.
    const std::string* value() { return done() ? nullptr : &w_[i_++]; }
    // True when the next word is not itself an option.
    bool valueFollows() const { return !done() && w_[i_].rfind("--", 0) != 0; }

private:
    std::vector<std::string> w_;
    size_t i_ = 0;
};

// The whole word is a number in [lo, hi], or nothing: "12abc", "inf", "nan"
// and "1e300" are all refused.
std::optional<long> wholeNumber(const std::string& s, long lo, long hi) {
    long v = 0;
    if (!th::readWhole(s.data(), s.data() + s.size(), v) || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> finiteNumber(const std::string& s, double lo, double hi) {
    double v = 0;
    // A NaN compares false with both bounds and would slip through the range test, hence the
    // separate isfinite.
    if (!th::readDouble(s.data(), s.data() + s.size(), v) || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

// Reads an option's value(s) into the options; false when missing or bad.
using Parse = std::function<bool(Options&, Args&)>;

Parse flag(bool Options::*m) {
    return [m](Options& o, Args&) {
        o.*m = true;
        return true;
    };
}
template <class T>
Parse whole(T Options::*m, long lo, long hi) {
    return [=](Options& o, Args& a) {
        auto s = a.value();
        auto v = s ? wholeNumber(*s, lo, hi) : std::nullopt;
        if (v) o.*m = T(*v);
        return bool(v);
    };
}
Parse number(double Options::*m, double lo, double hi) {
    return [=](Options& o, Args& a) {
        auto s = a.value();
        auto v = s ? finiteNumber(*s, lo, hi) : std::nullopt;
        if (v) o.*m = *v;
        return bool(v);
    };
}
// A file, folder or name: an empty one is no value (the shell's "" is a slip).
Parse text(std::string Options::*m) {
    return [m](Options& o, Args& a) {
        auto s = a.value();
        if (!s || s->empty()) return false;
        o.*m = *s;
        return true;
    };
}
Parse oneOf(std::string Options::*m, std::vector<std::string> choices) {
    return [=](Options& o, Args& a) {
        auto s = a.value();
        if (!s || std::find(choices.begin(), choices.end(), *s) == choices.end()) return false;
        o.*m = *s;
        return true;
    };
}

bool parseWindow(Options& o, Args& a) {
    auto s = a.value();
    if (!s) return false;
    auto x = s->find('x');
    if (x == std::string::npos) return false;
    auto w = wholeNumber(s->substr(0, x), 160, 16384), h = wholeNumber(s->substr(x + 1), 90, 16384);
    if (!w || !h) return false;
    o.width = int(*w);
    o.height = int(*h);
    o.sizeAsked = true;
    return true;
}

bool parseTimes(Options& o, Args& a) {
    auto s = a.value();
    if (!s) return false;
    // A repeated --at replaces the earlier list instead of adding to it.
    o.at.clear();
    for (size_t at = 0; at < s->size();) {
        // After the last comma find gives npos, and min turns that into the length. With "1,2.5"
        // the pieces are [0,1) and [2,5); then `at` becomes 6 and the loop ends.
        size_t end = std::min(s->find(',', at), s->size());
        auto d = finiteNumber(s->substr(at, end - at), 0, kMaxSeconds);
        if (!d) return false;
        o.at.push_back(*d);
        at = end + 1;
    }
    // headlessMode walks these times with one index and takes back() as the latest, so they must
    // be in rising order.
    std::sort(o.at.begin(), o.at.end());
    // A trailing comma ends the loop before an empty piece is seen, so it is refused here. An
    // empty value leaves the list empty, and the first test then keeps back() from running on an
    // empty string.
    return !o.at.empty() && s->back() != ',';
}

// One row an option: adding an option is adding a row (and the field it sets).
// `value` is the placeholder --help shows ("" for a flag); a bad value is the
// one line "NAME needs NEEDS".
struct Option {
    // Owned, unlike the other texts, because allOptions joins "--" to a setting's name at run
    // time. The const char* fields must point at text that outlives the table.
    std::string name;
    const char* value;
    const char* help;
    const char* needs;
    Parse parse;
};

const std::vector<Option>& optionTable() {
    using O = Options;
    static const std::vector<Option> table = {
        {"--help", "", "this list", "", flag(&O::help)},
        {"--window", "WxH", "window size (default: the largest 16:9 that fits the display, at most 1280x720; headless 1280x720)", "a size like 1280x720", parseWindow},
        {"--fullscreen", "", "start full screen (F11 toggles)", "", flag(&O::fullscreen)},
        {"--ads", "on|off", "draw advert previews (calls are recorded either way)", "on or off",
         [](O& o, Args& a) {
             auto s = a.value();
             if (!s || (*s != "on" && *s != "off")) return false;
             o.ads = *s == "on";
             return true;
         }},
        {"--renderer", "auto|software|gl", "auto: software without a GPU", "auto, software or gl",
         oneOf(&O::renderer, {"auto", "software", "gl"})},
        {"--frames", "N", "quit after N frames (benchmarks)", "a frame count from 1 to 100000000",
         whole(&O::maxFrames, 1, 100000000)},
        {"--uncapped", "", "no 60 Hz frame limit (benchmarks)", "", flag(&O::uncapped)},
        {"--print-first-frame", "", "print \"first-frame <unix seconds>\" after the first present", "",
         flag(&O::printFirst)},
        {"--debug-overlay", "", "start with the debug overlay (F3 toggles)", "", flag(&O::overlay)},
        {"--fixed-step", "", "every window frame is 1/60 s of game, however long it took (benchmarks)", "",
         flag(&O::fixedStep)},
        {"--full-redraw", "", "draw every frame whole (the reference of the software path's drawing)", "",
         flag(&O::fullRedraw)},
        {"--verbose", "", "also print the game's debug lines and the engine's notices", "", flag(&O::verbose)},
        {"--atlas", "DIR", "the cooked atlas (default: TH_ATLAS, else the build tree)", "a folder", text(&O::atlas)},
        {"--render-sound", "NAME OUT.wav", "synthesise one sound clip to a WAV file", "a clip name and a WAV file",
         [](O& o, Args& a) {
             auto name = a.value();
             auto out = name ? a.value() : nullptr;
             if (!out || name->empty() || out->empty()) return false;
             o.soundName = *name;
             o.soundOut = *out;
             return true;
         }},
        {"--headless", "", "no window, no audio, fixed 1/60 s steps", "", flag(&O::headless)},
        {"--scene", "N", "start at build index N (default 0)", "a build index from 0 to 1000", whole(&O::scene, 0, 1000)},
        {"--script", "FILE", "run a harness script (headless)", "a file", text(&O::script)},
        {"--seconds", "S", "headless without a script: play S seconds of game time",
         "a number of seconds from 0 to 1000000", number(&O::seconds, 0, kMaxSeconds)},
        {"--seed", "S", "random seed (default 1)", "a whole number from 0 to 2147483647", whole(&O::seed, 0, 0x7fffffffL)},
        {"--strict", "", "scene faults end the run with exit code 1", "", flag(&O::strict)},
        {"--autoplay", "", "the game plays itself", "", flag(&O::autoplay)},
        {"--screenshot", "DIR", "write PNG frames at the --at times (headless)", "a folder", text(&O::screenshotDir)},
        {"--at", "T1,T2,...", "the game times of the screenshots", "game times like 1,2.5, from 0 to 1000000",
         parseTimes},
        {"--check-scenes", "[FILE...]", "check the shipped scenes or the named files", "",
         [](O& o, Args& a) {
             o.check = true;
             while (a.valueFollows()) o.checkFiles.push_back(a.next());
             return true;
         }},
        {"--assets", "DIR", "the assets folder", "a folder", text(&O::assets)},
        {"--no-remember", "", "keep nothing on this device: not the corner's settings, not today's play time", "",
         flag(&O::noRemember)},
        {"--language", "CODE", "the language of every text (default: the system's; en, es, ar, ja, ...)",
         "a language code like es", text(&O::language)},
    };
    return table;
}

// The grown-ups' settings come from their own table, the one the web page's
// address parameters read too.
const std::vector<Option>& allOptions() {
    static const std::vector<Option> all = [] {
        std::vector<Option> t = optionTable();
        for (const corner::Option& c : corner::options())
            t.push_back({std::string("--") + c.name, c.value ? c.value : "", c.help, c.value ? c.value : "",
                         [&c](Options& o, Args& a) {
                             const std::string* v = nullptr;
                             if (c.value && !(v = a.value())) return false;
                             if (!c.apply(o.corner, v ? *v : std::string())) return false;
                             o.cornerGiven.emplace_back(&c, v ? *v : std::string());
                             return true;
                         }});
        return t;
    }();
    return all;
}

std::string usageText() {
    std::string s = "usage: tinyhands [options]\n"
                    "  (no options)                  open the window and play from the main menu\n";
    for (const Option& o : allOptions()) {
        std::string left = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
        // Pads to 32 columns, or to two spaces past a long entry: 20 characters grow to 32, and 31
        // characters to 33. The help text therefore never touches the option.
        left.resize(std::max<size_t>(left.size() + 2, 32), ' ');
        s += left + o.help + "\n";
    }
    return s;
}

// Returns the exit code as well as printing, so a caller can report and leave in a single return.
int usageError(const std::string& msg) {
    err("tinyhands: " + msg + " (--help lists the options)\n");
    return kUsage;
}

// Fills `o` from the words; a usage error's exit code, or nothing.
std::optional<int> parseOptions(Options& o, Args args) {
    // Each row's parser takes its own values from `args`, so the word met at the next turn must be
    // an option's name. Options are applied as they come: for a field with a single value, the
    // last one given wins.
    while (!args.done()) {
        std::string name = args.next();
        if (name == "-h") name = "--help";
        auto& table = allOptions();
        auto row = std::find_if(table.begin(), table.end(), [&](const Option& r) { return name == r.name; });
        if (row == table.end()) return usageError("unknown option " + name);
        if (!row->parse(o, args)) return usageError(name + " needs " + row->needs);
    }
    // Leaves out the checks between options, so --help works beside an incomplete combination. An
    // unknown option or a bad value has already returned its error from the loop.
    if (o.help) return std::nullopt;
    // These tests wait until all the words are read, so the order of the options does not matter.
    if (!o.screenshotDir.empty() && o.at.empty()) return usageError("--screenshot needs --at T1,T2,...");
    if (!o.script.empty() && !o.headless) return usageError("--script runs headless: add --headless");
    if (!o.soundName.empty() && !th::safeAssetPath(o.soundName))
        return usageError("--render-sound needs a clip name inside assets/sounds (no '..', no leading '/')");
    return std::nullopt;
}

// The log's lines on stderr, from the first one: what went wrong before
// anyone listened (a broken build table, found as the engine starts) is told
// too. Headless runs say only what is wrong; the window adds the engine's
// notices. The game's own debug lines need --verbose; the log keeps them all.
void echoToStderr(th::Log& log, bool window, bool verbose) {
    using L = th::Log::Level;
    // Without --verbose a headless run drops Debug and Info lines, while the window drops Debug
    // alone.
    auto shown = [=](L l) { return verbose || (l != L::Debug && (window || l != L::Info)); };
    auto print = [](L l, const std::string& s) { err(std::string(th::Log::levelName(l)) + ": " + s + "\n"); };
    for (auto& line : log.lines())
        if (shown(line.level)) print(line.level, line.text);
    // Set after the stored lines are printed, so none of them appears twice. `shown` and `print`
    // are captured by value because the log calls them after this function has returned.
    log.echo = [=](L l, const std::string& s) {
        if (shown(l)) print(l, s);
    };
}

// ---- the modes -------------------------------------------------------------

int checkScenesMode(const Options& o, const th::Registry& reg) {
    std::vector<std::string> files = o.checkFiles;
    if (files.empty()) {
        th::SceneLibrary lib(o.assets);
        if (auto e = lib.loadIndex()) {
            err(*e + "\n");
            return kBadScene;
        }
        for (int i : lib.indices()) files.push_back(*lib.fileFor(i));
        files.push_back(corner::sceneFile(o.assets));
        if (files.empty()) {
            err(o.assets + "/scenes/index.json: no scenes\n");
            return kBadScene;
        }
    }
    // The game reads a language's table only when it is picked: the checker reads them all.
    std::string why;
    if (!th::checkStrings(o.assets, &why)) {
        err(why + "\n");
        return kBadScene;
    }
    for (auto& f : files) {
        auto r = th::parseSceneFile(f, o.assets, reg);
        if (auto* e = std::get_if<th::SceneError>(&r)) {
            err(e->message + "\n");
            return kBadScene;
        }
        out("ok " + f + "\n");
    }
    return kOk;
}

int renderSoundMode(const Options& o) {
#ifdef TH_HAVE_SDL
    std::string why;
    if (!th::sdl::renderSoundWav(o.assets, o.soundName, o.soundOut, why)) {
        err("tinyhands: " + why + "\n");
        return kBadData;
    }
    return kOk;
#else
    (void)o;
    return usageError("this build has no sound synthesis");
#endif
}

// A script file's text; an error line when it is not a readable file.
std::optional<std::string> readScript(const std::string& path, std::string& text) {
    std::string why;
    auto file = th::readFile(path, th::FileKind::Script, &why);
    if (!file) return "cannot read script " + path + ": it " + why;
    text = std::move(*file);
    return std::nullopt;
}

// Carries a failed PNG write out of the afterFrame callback, through the harness's frames, to the
// catch in headlessMode that turns it into an exit code.
struct ScreenshotFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The asked-for language, else the system's, else English. An unknown code
// is the engine's one warning, and English.
std::string languageOf(const Options& o) {
    if (!o.language.empty()) return o.language;
    th::loadStrings(o.assets);
    std::string system = th::systemLanguage();
    return system.empty() ? "en" : system;
}

int headlessMode(const Options& o, const th::Registry& reg) {
    std::string scriptText;
    if (!o.script.empty())
        if (auto e = readScript(o.script, scriptText)) return err("tinyhands: " + *e + "\n"), kUsage;
    th::Harness::Options ho;
    ho.scene = -1;
    ho.seed = o.seed;
    ho.strict = o.strict;
    ho.assetsDir = o.assets;
    ho.width = o.width;
    ho.height = o.height;
    ho.language = languageOf(o);
    th::Harness h(reg, ho);
    echoToStderr(h.engine().log(), false, o.verbose);
    h.autoplay = [](th::Harness& hh, int t, double m) { return autoplay::playUntil(hh, t, m); };
    std::string why;
    // The harness asks the same questions every run, so that scripts can answer them.
    if (!corner::install(h.engine(), o.corner, &why, o.seed)) return err(why + "\n"), kBadScene;
    try {
        h.load(o.scene);
    } catch (const std::runtime_error&) {
        return kBadScene;  // the log has said why
    }
#ifdef TH_HAVE_SDL
    std::unique_ptr<th::sdl::Screenshots> shots;
    size_t nextShot = 0;
    if (!o.screenshotDir.empty()) {
        shots = std::make_unique<th::sdl::Screenshots>(o.assets, o.width, o.height, o.atlas);
        if (!shots->ok()) {
            err("tinyhands: " + shots->error() + "\n");
            return kBadData;
        }
        h.afterFrame = [&](th::Harness& hh) {
            while (nextShot < o.at.size() && hh.engine().time() >= o.at[nextShot] - 1e-6) {
                char name[64];
                std::snprintf(name, sizeof name, "/frame-%07.3f.png", o.at[nextShot]);
                std::string path = o.screenshotDir + name;
                if (!shots->write(hh.engine(), path)) throw ScreenshotFailed(shots->error());
                out("wrote " + path + "\n");
                ++nextShot;
            }
        };
    }
#else
    if (!o.screenshotDir.empty()) {
        err("tinyhands: this build has no renderer for --screenshot\n");
        return kFailed;
    }
#endif
    try {
        if (!o.script.empty()) {
            h.runScript(scriptText, std::cout);
        } else {
            double until = o.seconds;
            if (!o.at.empty()) until = std::max(until, o.at.back() + 0.001);
            if (o.autoplay) {
                autoplay::Player player(h.engine());
                while (h.engine().time() < until && !h.engine().services().quitRequested()) {
                    player.beforeFrame();
                    h.frames(1);
                }
                out("autoplay: scene " + std::to_string(h.engine().sceneIndex()) + " at " + printed(h.engine().time()) + " s\n");
            } else {
                h.wait(float(until));
            }
        }
    } catch (const th::ScriptError& e) {
        err(o.script + ": " + e.what() + "\n");
        return kFailed;
    } catch (const th::StrictFault& e) {
        err(std::string("tinyhands: strict mode: ") + e.what() + "\n");
        return kFailed;
    } catch (const ScreenshotFailed& e) {
        err(std::string("tinyhands: ") + e.what() + "\n");
        return kFailed;
    }
    return kOk;
}

// The launch's grown-ups' settings: what the device remembers, with the
// options given laid over it for this run (they are not remembered).
corner::Settings rememberedUnder(const Options& o, const corner::Remembered& r) {
    corner::Settings s = r.settings;
    for (auto& [c, v] : o.cornerGiven) c->apply(s, v);
    if (!o.language.empty()) s.language = o.language;  // as asked, for this run
    return s;
}

int windowMode(const Options& o, const th::Registry& reg, const LaunchHooks& hooks) {
#ifdef TH_HAVE_SDL
    th::EngineConfig cfg;
    cfg.seed = o.seed;
    cfg.strict = o.strict;
    cfg.assetsDir = o.assets;
    cfg.language = languageOf(o);
    th::Engine engine(reg, cfg);
    echoToStderr(engine.log(), true, o.verbose);
    std::string why, kept = o.noRemember ? std::string() : th::keptFilePath();
    std::unique_ptr<th::Keep> keep = kept.empty() ? nullptr : th::fileKeep(kept);
    corner::Remembered remembered = keep ? corner::recall(*keep, engine.log()) : corner::Remembered{};
    corner::Settings settings = rememberedUnder(o, remembered);
    settings.voiceByDefault = false;  // the desktop's speech library reads poorly: asked for only
    if (!corner::install(engine, settings, &why, std::nullopt, keep.get(), &remembered))
        return err(why + "\n"), kBadScene;
    if (!engine.loadSceneNow(o.scene)) return kBadScene;  // the log has said why
    th::sdl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.sizeAsked = o.sizeAsked;
    wo.fullscreen = o.fullscreen || o.corner.kiosk;
    wo.adsPreview = o.ads;
    wo.maxFrames = o.maxFrames;
    wo.printFirstPresent = o.printFirst;
    wo.uncapped = o.uncapped;
    wo.renderer = o.renderer;
    wo.atlasDir = o.atlas;
    wo.debugOverlay = o.overlay;
    wo.fixedStep = o.fixedStep;
    wo.fullRedraw = o.fullRedraw;
    wo.drawSink = hooks.drawSink;
    try {
        if (!o.autoplay) return th::sdl::runWindow(engine, wo);
        autoplay::Player player(engine);
        wo.closeAdverts = true;
        uint64_t loads = engine.loadCount();
        int code = th::sdl::runWindow(engine, wo, [&] {
            // One line a scene, so that a long run shows where it is.
            if (engine.loadCount() != loads) {
                loads = engine.loadCount();
                out("autoplay: scene " + std::to_string(engine.sceneIndex()) + " loaded at " + printed(engine.time()) + " s\n");
                std::fflush(stdout);
            }
            player.beforeFrame();
        });
        out("autoplay: scene " + std::to_string(engine.sceneIndex()) + " at " + printed(engine.time()) + " s\n");
        return code;
    } catch (const th::StrictFault& e) {
        err(std::string("tinyhands: strict mode: ") + e.what() + "\n");
        return kFailed;
    }
#else
    (void)o;
    (void)reg;
    (void)hooks;
    err("tinyhands: this build has no window; run with --headless\n");
    return kNoDisplay;
#endif
}

#ifdef TH_HAVE_WEB
// The page's address as the command line: each ?NAME[=VALUE] is the option
// --NAME of the one table (the grown-ups' rows too). A switch is set by an
// empty value, 1, on or true, and left as it is by 0, off or false. A name
// no row has is the page's own (page.js reads ?clock, ?offline) or unknown,
// and is passed over; a bad value is one warning, its words cut as every
// quoted value is, and the option keeps its default.
void readAddress(Options& o, const std::vector<std::pair<std::string, std::string>>& address) {
    const auto& table = allOptions();
    for (const auto& pair : address) {
        const std::string &name = pair.first, &value = pair.second;
        auto row = std::find_if(table.begin(), table.end(), [&](const Option& r) { return r.name == "--" + name; });
        if (row == table.end()) continue;
        bool isSwitch = !*row->value, on = value.empty() || value == "1" || value == "on" || value == "true";
        if (isSwitch && (value == "0" || value == "off" || value == "false")) continue;
        Options tried = o;
        Args words(isSwitch ? std::vector<std::string>{} : std::vector<std::string>{value});
        if ((!isSwitch || on) && row->parse(tried, words)) {
            o = std::move(tried);
        } else {
            o.addressWarnings.push_back("page address: ?" + th::shownName(name) + "=" + th::shownName(value) + ": " +
                                        row->name + " needs " + (*row->needs ? row->needs : "no value, or 1, on or true"));
        }
    }
}

// The page goes on after main returns: what its frames use stays on the heap.
int pageMode(const Options& o) {
    auto* reg = new th::Registry;
    registerGame(*reg);
    th::EngineConfig cfg;
    cfg.seed = o.seed;
    cfg.strict = o.strict;
    cfg.assetsDir = o.assets;
    cfg.language = languageOf(o);
    auto* engine = new th::Engine(*reg, cfg);
    echoToStderr(engine->log(), true, o.verbose);
    for (const std::string& w : o.addressWarnings) engine->log().warn(w);
    std::string why;
    // Known before the corner's and the first scene's art check.
    const th::render::AtlasIndex* atlas = th::web::pageAtlas(o.atlas.empty() ? "/atlas" : o.atlas, o.assets, why);
    if (!atlas) {
        engine->log().error(why);
        return kBadData;
    }
    // Kept for the page's whole life, as the engine is.
    th::Keep* keep = o.noRemember ? nullptr : th::web::pageKeep().release();
    auto* remembered = new corner::Remembered(keep ? corner::recall(*keep, engine->log()) : corner::Remembered{});
    corner::Settings settings = rememberedUnder(o, *remembered);
    if (!corner::install(*engine, settings, &why, std::nullopt, keep, remembered)) return err(why + "\n"), kBadScene;
    if (!engine->loadSceneNow(o.scene)) return kBadScene;  // the log has said why
    th::web::PageOptions po;
    po.adsPreview = o.ads;
    po.atlas = atlas;
    std::function<void()> before;
    if (o.autoplay) {
        auto* player = new autoplay::Player(*engine);
        po.closeAdverts = true;
        before = [player] { player->beforeFrame(); };
    }
    return th::web::runPage(*engine, po, before) ? kOk : kBadData;
}
#endif

int run(int argc, char** argv, const LaunchHooks& hooks) {
    Options o;
    if (auto code = parseOptions(o, Args({argv + 1, argv + argc}))) return *code;
#ifdef TH_HAVE_WEB
    readAddress(o, th::web::pageAddress());
#endif
    if (o.help) {
        out(usageText());
        return kOk;
    }
    if (!o.soundName.empty()) return renderSoundMode(o);
#ifdef TH_HAVE_WEB
    return pageMode(o);
#endif
    th::Registry reg;
    registerGame(reg);
    if (o.check) return checkScenesMode(o, reg);
    if (o.headless || !o.screenshotDir.empty()) return headlessMode(o, reg);
    return windowMode(o, reg, hooks);
}

}  // namespace

int runTinyhands(int argc, char** argv, const LaunchHooks& hooks) {
#ifdef TH_HAVE_WEB
    int code = run(argc, argv, hooks);
    if (code != kOk) {
        while (!gLastErr.empty() && gLastErr.back() == '\n') gLastErr.pop_back();
        th::web::pageFailed(gLastErr);
    }
    return code;
#else
    return run(argc, argv, hooks);
#endif
}
