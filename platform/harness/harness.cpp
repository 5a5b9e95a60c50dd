/*
 * Drives an engine without a window: calls queue pointer, key or Back events on its Input, then
 * step frames so that the input phase dispatches them. The engine is stepped only in frames(), so
 * the frame budget, the script's time limit and the afterFrame hook hold for taps, drags and waits
 * alike. World points become screen pixels through the engine's own camera, and pointer_ remembers
 * in world units where the mouse last was, so press, move and release are meant to be called in
 * that order. dumpState turns the engine's state into JSON, and runScript maps text lines onto the
 * same methods, turning their runtime errors into ScriptErrors that carry the line number.
 */
#include "harness.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "../engine_internal.h"
#include "../input/input.h"
#include "../physics/triggers.h"
#include "../scene_loader.h"
#include "../tween/tweens.h"

#ifndef TH_ASSETS_DIR
// Used when the build defines no path; being relative, it is resolved against the working
// directory.
#define TH_ASSETS_DIR "assets"
#endif

namespace th {

using nlohmann::json;

std::string defaultAssetsDir() { return TH_ASSETS_DIR; }

// frameTimes_ reads options_.seed, so options_ has to stay declared before it in the class. The
// xor gives it a seed different from the engine's, yet the same seed still repeats the same frame
// lengths.
Harness::Harness(const Registry& registry, Options options)
    : options_(std::move(options)), frameTimes_(options_.seed ^ 0x9e3779b97f4a7c15ull) {
    EngineConfig cfg;
    cfg.seed = options_.seed;
    cfg.strict = options_.strict;
    cfg.assetsDir = options_.assetsDir;
    cfg.language = options_.language;
    cfg.sceneCache = options_.sceneCache;
    engine_ = std::make_unique<Engine>(registry, cfg);
    // Only the fitted size is kept, since positions count from the fitted area's own corner. A
    // 3000 x 900 window has an aspect of 3.33, over the 21:9 limit, so the camera gets 2100 x 900.
    Camera::Area screen = Camera::fit(options_.width, options_.height);
    engine_->input().camera().screenW = screen.w;
    engine_->input().camera().screenH = screen.h;
    // A negative index leaves the engine with no scene loaded; the caller then loads one itself.
    if (options_.scene >= 0) load(options_.scene);
}

Harness::~Harness() = default;

void Harness::load(int index) {
    std::string err;
    if (!engine_->loadSceneNow(index, &err)) throw std::runtime_error(err);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Counts over the harness's whole life, not per call. With a budget of 100 the hundredth
        // frame still runs and the next one throws before it is stepped. With 0 the counter is not
        // even advanced.
        if (options_.frameBudget && ++framesRun_ > options_.frameBudget)
            throw std::runtime_error("frame budget of " + std::to_string(options_.frameBudget) + " frames spent");
        // Negative means no script is running. The test comes before the step, so the last frame
        // may end slightly past the limit.
        if (scriptEnds_ >= 0 && engine_->time() >= scriptEnds_)
            throw std::runtime_error("the script has played all the game time a script may, " +
                                     std::to_string(std::llround(options_.scriptSeconds)) + " s");
        float dt = options_.step;
        if (options_.maxStep > dt) dt = frameTimes_.range(dt, options_.maxStep);
        engine_->frame(dt);
        if (afterFrame) afterFrame(*this);
    }
}

void Harness::wait(float seconds) {
    // The small slack lets a clock that rounding left a hair short of the goal count as there,
    // instead of costing one more frame. A wait of 0 steps nothing.
    double until = engine_->time() + double(seconds) - 1e-6;
    while (engine_->time() < until) frames(1);
}

bool Harness::waitUntil(const std::function<bool()>& done, float seconds) {
    double until = engine_->time() + seconds;
    // The condition is tested before the clock, so one that already holds costs no frame, and one
    // that comes true in the frame that crosses the deadline still counts.
    while (!done()) {
        if (engine_->time() > until) return false;
        frames(1);
    }
    return true;
}

Vec2 Harness::toScreen(Vec2 world) const {
    // At 1280 x 720 the view is 6.4 units high, so world (0, 0) gives pixel (640, 360) and a y of
    // 1.6 gives 180, since screen y runs down.
    Vec3 s = engine_->input().camera().worldToScreen({world.x, world.y, 0});
    return {s.x, s.y};
}

void Harness::press(Vec2 world) {
    pointer_ = world;
    engine_->input().pointerDown(Input::kMouse, toScreen(world));
    // The event only sits in Input's queue until a frame dispatches it; without this step the
    // press would not have been heard when the call returns.
    frames(1);
}

void Harness::move(Vec2 world, int n) {
    // At least one step, so that the division below is valid and the pointer does reach its goal.
    n = std::max(1, n);
    // A copy, because pointer_ is overwritten on each step. From (0, 0) to (4, 0) in 4 frames the
    // pointer visits x = 1, 2, 3 and 4.
    Vec2 from = pointer_;
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / float(n);
        pointer_ = from + (world - from) * t;
        engine_->input().pointerMove(Input::kMouse, toScreen(pointer_));
        frames(1);
    }
}

void Harness::release() {
    // Lifts where the last press or move left the pointer. A button clicks only if it is still the
    // topmost object at that point.
    engine_->input().pointerUp(Input::kMouse, toScreen(pointer_));
    frames(1);
}

Vec2 Harness::objectPoint(const std::string& name) {
    Obj o = engine_->find(name);
    if (!o) throw std::runtime_error("no object named '" + shownName(name) + "'");
    // The middle of its collider when it has one: that is where a finger lands.
    if (auto* c = o.collider()) {
        // Goes through the world transform, so an offset collider on a moved, turned or scaled
        // object is still hit in its middle.
        Vec2 p = o.worldAffine().apply(c->offset);
        return p;
    }
    // Input picks only objects with a collider, so a press here can reach only something else
    // lying under the point.
    Vec3 p = o.position();
    return {p.x, p.y};
}

// Takes two frames, one for the press and one for the release. The press goes to whatever is
// topmost at the point, which need not be the named object.
void Harness::tap(const std::string& name) {
    press(objectPoint(name));
    release();
}

void Harness::drag(const std::string& name, Vec2 world, int n) {
    press(objectPoint(name));
    move(world, n);
    release();
}

void Harness::dragTo(const std::string& name, const std::string& other, int n) {
    // Both objects are looked up and measured before the press, whose frame may already move or
    // destroy them. A target that moves afterwards is not followed.
    Vec2 start = objectPoint(name);
    Obj t = engine_->find(other);
    if (!t) throw std::runtime_error("no object named '" + shownName(other) + "'");
    Vec3 tp = t.position();
    // Keep the grip: the dragged object's own point lands on the other's position.
    Vec3 op = engine_->find(name).position();
    press(start);
    // Gripped at (1.5, 0) with its own position at (1, 0), an object bound for (4, 2) needs the
    // pointer at (4.5, 2).
    move(Vec2{tp.x, tp.y} + (start - Vec2{op.x, op.y}), n);
    release();
}

void Harness::back() {
    engine_->input().backReleased();
    frames(1);
}

void Harness::key(Key k, float heldSeconds) {
    // Down and up go into separate frames, so that behaviours get a frame in which the key is
    // held. A hold adds its seconds after that first frame.
    engine_->input().keyDown(k);
    frames(1);
    if (heldSeconds > 0) wait(heldSeconds);
    engine_->input().keyUp(k);
    frames(1);
}

// Leaves pointer_ alone, so a mouse gesture under way goes on from its own point.
void Harness::fingerDown(int finger, Vec2 world) {
    engine_->input().pointerDown(finger, toScreen(world));
    frames(1);
}

void Harness::fingerUp(int finger, Vec2 world) {
    engine_->input().pointerUp(finger, toScreen(world));
    frames(1);
}

namespace {
// Widened to double first, so that 0.1f, which is really 0.10000000149, is written as 0.1 and not
// with its float noise.
json round6(float f) { return std::round(double(f) * 1e6) / 1e6; }
json vecR(Vec3 v) { return json::array({round6(v.x), round6(v.y), round6(v.z)}); }

// What the dump shows of each component, under its key in the scene file.
void dumpComponent(json& j, const char* key, Obj, const Sprite& s) {
    // Replaces the whole entry, while Animation adds to the one named "sprite"; under that key,
    // the sprite has to be written first or the clip is lost.
    j[key] = {{"color", {round6(s.color.r), round6(s.color.g), round6(s.color.b), round6(s.color.a)}},
              {"order", s.order},
              {"size", {round6(s.size.x), round6(s.size.y)}}};
}
// The clip playing, beside the sprite it draws through.
void dumpComponent(json& j, const char*, Obj, const Animation& a) { j["sprite"]["animation"] = a.playing; }
void dumpComponent(json& j, const char* key, Obj, const Label& l) { j[key] = {{"text", l.text}}; }
void dumpComponent(json& j, const char* key, Obj, const Button& b) { j[key] = {{"enabled", b.enabled}, {"used", b.used}}; }
void dumpComponent(json& j, const char* key, Obj, const BoxCollider& c) { j[key] = {{"trigger", c.trigger}}; }
// The component itself is not read: its type only selects the overload, and the object is asked
// whether it plays.
void dumpComponent(json& j, const char* key, Obj o, const Sound&) { j[key] = {{"playing", o.soundPlaying()}}; }
void dumpComponent(json& j, const char* key, Obj o, const Particles&) { j[key] = {{"playing", o.particlesPlaying()}}; }
}  // namespace

std::string Harness::dump() { return dumpState(*engine_); }

std::string dumpState(Engine& e) {
    json objects = json::array();
    for (Obj o : e.objects()) {
        auto* d = o.data();
        json j;
        j["name"] = d->name;
        j["tag"] = d->tag;
        j["active"] = o.active();
        j["parent"] = o.parent() ? json(o.parent().name()) : json(nullptr);
        j["position"] = vecR(o.position());
        j["local"] = vecR(o.localPosition());
        j["rotation"] = round6(o.rotation());
        j["scale"] = vecR(o.scale());
        // The lambda is compiled for each component type it is handed, and overload resolution
        // finds the matching dumpComponent, so a new type needs an overload here too.
        forEachComponent([&](const char* key, auto member) {
            if (auto& c = d->*member) dumpComponent(j, key, o, *c);
        });
        json bs = json::array();
        for (auto* b : o.behaviours()) bs.push_back(b->className());
        j["behaviours"] = bs;
        objects.push_back(std::move(j));
    }
    json calls = json::array();
    for (auto& c : e.services().calls()) {
        json cj{{"service", c.service}, {"op", c.op}};
        for (auto& [k, v] : c.args) cj[k] = v;
        // Written only for repeats, which keeps single calls short.
        if (c.times > 1) cj["times"] = c.times;
        calls.push_back(std::move(cj));
    }
    json log = json::array();
    for (auto& l : e.log().lines()) log.push_back(l.text);
    json spoken = json::array();
    for (auto& s : e.speech().spoken())
        spoken.push_back({{"text", s.text}, {"language", s.language}, {"time", std::round(s.at * 1e6) / 1e6}});
    json out{{"scene", e.sceneIndex()},
             {"time", std::round(e.time() * 1e6) / 1e6},
             {"frame", e.frameCount()},
             {"counts",
              {{"objects", e.liveObjectCount()},
               {"behaviours", e.liveBehaviourCount()},
               {"tweens", e.tweens().count()},
               {"routines", e.routineCount()},
               {"colliders", e.triggers().colliderCount()}}},
             {"objects", objects},
             {"volumes", {{"music", round6(e.musicVolume())}, {"sounds", round6(e.soundsVolume())},
                          {"duck", round6(e.musicDuck())}, {"output", round6(e.outputGain())}, {"mono", e.mono()}}},
             {"fade", round6(e.fade())},
             {"highlight", e.input().highlight() ? json(e.input().highlight().name()) : json(nullptr)},
             {"calls", calls},
             {"spoken", spoken},
             {"log", log}};
    // With no indent argument the JSON stays on one line, and newlines inside texts are escaped.
    // The library sorts object keys by name, so the order they are listed in above does not show.
    return out.dump();
}

namespace {
// Splits on whitespace with no quoting, so a script cannot name an object whose name contains a
// space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream ss(line);
    std::string s;
    while (ss >> s) w.push_back(s);
    return w;
}
float toFloat(const std::string& s, int line, const char* what) {
    try {
        size_t used = 0;
        float f = std::stof(s, &used);
        // stof stops quietly at the first character it cannot use, so "1.5x" would pass as 1.5
        // without the length test. It also accepts "inf" and "nan", which isfinite turns away.
        if (used != s.size() || !std::isfinite(f)) throw std::invalid_argument(s);
        return f;
    } catch (const std::exception&) {
        throw ScriptError(line, std::string("expected ") + what + ", found '" + shownName(s) + "'");
    }
}
int toInt(const std::string& s, int line, const char* what, int lo, int hi) {
    try {
        size_t used = 0;
        long v = std::stol(s, &used);
        // The range is tested while the value is still a long, before it is narrowed to int. "3.5"
        // fails because only one of its three characters was used.
        if (used != s.size() || v < lo || v > hi) throw std::invalid_argument(s);
        return int(v);
    } catch (const std::exception&) {
        throw ScriptError(line, std::string("expected ") + what + " from " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", found '" + shownName(s) + "'");
    }
}
}  // namespace

void Harness::runScript(const std::string& text, std::ostream& out) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    scriptEnds_ = engine_->time() + options_.scriptSeconds;
    // Lifts the time limit however the function is left, by its end or by an exception; otherwise
    // later direct calls to frames() would still be held to it.
    struct Budget {
        double& ends;
        ~Budget() { ends = -1; }
    } budget{scriptEnds_};
    constexpr int kMaxFrames = 10'000'000;
    constexpr float kMaxSeconds = 1e5f;  // of game time, for one wait or one autoplay
    // Captures n by reference, so an error names the line being run and not the one at which the
    // lambda was made.
    auto seconds = [&](const std::string& s) {
        float f = toFloat(s, n, "seconds");
        if (f < 0 || f > kMaxSeconds) throw ScriptError(n, "expected seconds from 0 to 100000, found '" + shownName(s) + "'");
        return f;
    };
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so that reported numbers match the
        // script's text.
        ++n;
        auto hash = raw.find('#');
        std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        // The counts include the command word itself: "wait 2" is two words. It must run before a
        // branch reads its arguments, or w could be indexed past its end.
        auto need = [&](size_t lo, size_t hi, const char* usage) {
            if (w.size() < lo || w.size() > hi) throw ScriptError(n, std::string("usage: ") + usage);
        };
        try {
            if (cmd == "wait") {
                need(2, 2, "wait SECONDS");
                wait(seconds(w[1]));
            } else if (cmd == "frames") {
                need(2, 2, "frames N");
                frames(toInt(w[1], n, "a frame count", 0, kMaxFrames));
            } else if (cmd == "press") {
                need(3, 3, "press X Y");
                press({toFloat(w[1], n, "x"), toFloat(w[2], n, "y")});
            } else if (cmd == "move") {
                need(3, 4, "move X Y [FRAMES]");
                move({toFloat(w[1], n, "x"), toFloat(w[2], n, "y")},
                     w.size() > 3 ? toInt(w[3], n, "a frame count", 1, kMaxFrames) : 1);
            } else if (cmd == "release") {
                need(1, 1, "release");
                release();
            } else if (cmd == "tap") {
                need(2, 2, "tap NAME");
                tap(w[1]);
            } else if (cmd == "drag") {
                // The third word decides the form: "drag A to B 5" aims at an object, "drag A 2 3
                // 5" at a point. The size test keeps w[2] in range.
                if (w.size() >= 4 && w[2] == "to") {
                    need(4, 5, "drag NAME to OTHER [FRAMES]");
                    dragTo(w[1], w[3], w.size() > 4 ? toInt(w[4], n, "a frame count", 1, kMaxFrames) : 10);
                } else {
                    need(4, 5, "drag NAME X Y [FRAMES]");
                    drag(w[1], {toFloat(w[2], n, "x"), toFloat(w[3], n, "y")},
                         w.size() > 4 ? toInt(w[4], n, "a frame count", 1, kMaxFrames) : 10);
                }
            } else if (cmd == "back") {
                need(1, 1, "back");
                back();
            } else if (cmd == "key" || cmd == "hold") {
                bool hold = cmd == "hold";
                if (hold) need(3, 3, "hold KEY SECONDS");
                else need(2, 2, "key KEY");
                static constexpr std::pair<const char*, Key> kKeys[] = {
                    {"space", Key::Space}, {"enter", Key::Enter}, {"tab", Key::Tab}, {"left", Key::Left},
                    {"right", Key::Right}, {"up", Key::Up},       {"down", Key::Down}};
                const Key* k = nullptr;
                // Bound by reference to the static table, so k still points at a living entry
                // after the loop.
                for (auto& [name, value] : kKeys)
                    if (w[1] == name) k = &value;
                if (!k) throw ScriptError(n, "expected space, enter, tab, left, right, up or down, found '" + shownName(w[1]) + "'");
                key(*k, hold ? seconds(w[2]) : 0);
            } else if (cmd == "load") {
                need(2, 2, "load N");
                load(toInt(w[1], n, "a build index", 0, 1000));
            } else if (cmd == "dump") {
                need(1, 1, "dump");
                out << dump() << "\n";
            } else if (cmd == "autoplay") {
                need(2, 3, "autoplay N [MAX_SECONDS]");
                int target = toInt(w[1], n, "a build index", 0, 1000);
                // It could never arrive at an index with no scene.
                if (!engine_->scenes().fileFor(target)) throw ScriptError(n, engine_->scenes().missing(target));
                // The default of 600 is spelled out again in the failure message below; change
                // both together. The script's own time limit can also end the autoplay earlier.
                double maxS = w.size() > 2 ? double(seconds(w[2])) : 600.0;
                if (!autoplay) throw ScriptError(n, "this build has no autoplay player");
                if (!autoplay(*this, target, maxS))
                    throw ScriptError(n, "autoplay did not reach scene " + w[1] + " within " +
                                             (w.size() > 2 ? w[2] : std::string("600")) + " s of game time");
            } else {
                throw ScriptError(n, "unknown command '" + shownName(cmd) +
                                         "' (wait, frames, press, move, release, tap, drag, back, key, hold, load, dump, autoplay)");
            }
        } catch (const ScriptError&) {
            // ScriptError is itself a runtime_error, so it has to be caught first; the last
            // handler would put a second "line N:" in front of it.
            throw;
        } catch (const StrictFault& f) {
            throw ScriptError(n, std::string("strict mode: ") + f.what());
        } catch (const std::runtime_error& e) {
            // Missing objects, failed loads and spent budgets arrive here as plain runtime errors
            // and gain their line number.
            throw ScriptError(n, e.what());
        }
    }
}

}  // namespace th
