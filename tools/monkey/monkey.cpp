/*
 * Plays seeded random gestures through the harness and collects the log lines that are not
 * expected. After each gesture the loop updates its frame and load counts from the engine's
 * counters, then passes the new log lines through a filter that decides which become problems. One
 * random generator drives both the choice of gesture and its details, so adding or reordering a
 * draw changes what a given seed plays.
 */
#include "monkey.h"

#include <algorithm>
#include <regex>

#include "platform/harness/harness.h"
#include "platform/input/input.h"

namespace monkey {

using th::Vec2;

// Debug lines must match exactly: "(1.5, -0.2, 0.0)" passes, while "(nan, 0.0, 0.0)" is reported
// because the pattern takes only digits and dots. A level outside the enum falls past the switch
// and also counts as undocumented.
bool documentedLine(int level, const std::string& text) {
    using L = th::Log::Level;
    switch (L(level)) {
        case L::Debug: {
            // The game's own three debug lines.
            static const std::regex pos(R"(^\(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\)$)");
            return text == "  in tri" || text == "  in Functions" || std::regex_match(text, pos);
        }
        case L::Info:
        case L::Warn: return true;  // engine notices (advert previews, audio, store links)
        case L::Fault:
        case L::Error: return false;
    }
    return false;
}

Report run(th::Harness& h, uint64_t seed, uint64_t events) {
    th::Engine& e = h.engine();
    th::Random rng(seed);
    Report r;
    // Lines logged before this point are not judged.
    size_t logSeen = e.log().lines().size();
    uint64_t loads = e.loadCount();
    const float halfW = e.input().camera().viewWidth() / 2, halfH = e.input().camera().viewHeight() / 2;
    auto anywhere = [&] { return Vec2{rng.range(-halfW, halfW), rng.range(-halfH, halfH)}; };
    // Rebuilt on every call, since a gesture may have loaded another scene or changed which
    // objects are active.
    auto colliders = [&] {
        std::vector<th::Obj> out;
        for (th::Obj o : e.objects())
            if (o.active() && o.hasCollider()) out.push_back(o);
        return out;
    };
    auto pointOf = [](th::Obj o) {
        auto* c = o.collider();
        // The collider offset is local to the object, so the world transform is applied to it.
        return o.worldAffine().apply(c ? c->offset : Vec2{});
    };
    auto somewhereUseful = [&] {
        auto cs = colliders();
        // The empty check must come first, or the index range below would end at -1.
        if (cs.empty() || rng.range(0, 3) == 0) return anywhere();
        return pointOf(cs[size_t(rng.range(0, int(cs.size()) - 1))]);
    };
    for (uint64_t i = 0; i < events; ++i) {
        int kind = rng.range(0, 9);
        uint64_t before = e.frameCount();
        switch (kind) {
            case 0:
            case 1: {  // a tap on something
                h.press(somewhereUseful());
                h.release();
                break;
            }
            case 2:
            case 3: {  // a drag from something to anywhere, or onto another thing
                h.press(somewhereUseful());
                h.move(rng.range(0, 1) ? anywhere() : somewhereUseful(), rng.range(1, 40));
                h.release();
                break;
            }
            case 4: {  // a long press
                h.press(somewhereUseful());
                h.frames(rng.range(30, 240));
                h.release();
                break;
            }
            case 5: {  // mashing a button
                // The point is chosen once, so repeated taps stay there even if the object moves.
                Vec2 p = somewhereUseful();
                for (int k = rng.range(2, 8); k > 0; --k) {
                    h.press(p);
                    h.release();
                }
                break;
            }
            case 6: h.back(); break;
            case 7: {  // a second finger during a drag
                h.press(somewhereUseful());
                h.fingerDown(3, anywhere());
                h.move(anywhere(), rng.range(1, 20));
                h.fingerUp(3, anywhere());
                h.release();
                break;
            }
            case 8: {  // the finger slides out of the window
                h.press(somewhereUseful());
                h.move(anywhere(), rng.range(1, 10));
                // The cancel takes the place of a release.
                e.input().pointerCancel();
                h.frames(1);
                break;
            }
            default: h.frames(rng.range(1, 120)); break;  // the child watches
        }
        r.frames += e.frameCount() - before;
        ++r.events;
        if (e.loadCount() != loads) {
            r.loads += e.loadCount() - loads;
            loads = e.loadCount();
        }
        const auto& lines = e.log().lines();
        // The log keeps its newest lines; read only what is new.
        size_t start = logSeen > lines.size() ? 0 : logSeen;
        for (size_t k = start; k < lines.size(); ++k)
            if (!documentedLine(int(lines[k].level), lines[k].text))
                r.problems.push_back("scene " + std::to_string(e.sceneIndex()) + ": " +
                                     th::Log::levelName(lines[k].level) + ": " + lines[k].text);
        logSeen = lines.size();
        // Tested after a whole gesture, so the list can grow well past 21.
        if (r.problems.size() > 20) break;
    }
    return r;
}

}  // namespace monkey
