// Any bytes as a harness script on the main menu: a ScriptError or a run,
// within a frame budget, never a crash or a hang.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/register.h"
#include "autoplay/player.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::Registry* reg = [] {
        auto* r = new th::Registry;
        registerGame(*r);
        return r;
    }();
    // Every input starts a fresh game, but the scene files are read and checked once.
    static auto scenes = std::make_shared<th::SceneCache>();
    th::Harness::Options o;
    o.scene = 0;
    o.strict = false;
    o.frameBudget = 1200;
    o.sceneCache = scenes;
    th::Harness h(*reg, o);
    h.autoplay = [](th::Harness& hh, int t, double m) { return autoplay::playUntil(hh, t, m); };
    std::ostringstream out;
    try {
        h.runScript(std::string(reinterpret_cast<const char*>(data), size), out);
    } catch (const th::ScriptError&) {
    }
    return 0;
}
