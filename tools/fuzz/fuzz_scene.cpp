// Any bytes as a scene file: one clear error or a scene, never a crash or a hang.
#include <cstdint>
#include <string>

#include "app/register.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::Registry* reg = [] {
        auto* r = new th::Registry;
        registerGame(*r);
        return r;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto result = th::parseSceneText(text, "fuzz.json", th::defaultAssetsDir(), *reg);
    if (auto* e = std::get_if<th::SceneError>(&result)) {
        // One line, naming the file.
        if (e->message.find('\n') != std::string::npos || e->message.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
        return 0;
    }
    // A scene that passes the checker must load and run a few frames.
    th::Registry& r = *reg;
    th::EngineConfig cfg;
    cfg.assetsDir = th::defaultAssetsDir();
    th::Engine engine(r, cfg);
    th::instantiateScene(engine, std::get<th::SceneData>(result));
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
    return 0;
}
