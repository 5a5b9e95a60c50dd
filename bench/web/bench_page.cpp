// The reference workload (bench/window/scene.json: 60 sprites, 40 of them
// tweening) on our engine in the browser, through the game's own web backend.
#include <cstdio>

#include "app/register.h"
#include "bench/window/bench_tween.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/web/web_app.h"

int main() {
    // The page goes on after main returns: the engine stays on the heap.
    auto* registry = new th::Registry;
    registerGame(*registry);
    registry->add<bench::BenchTween>("benchtween");
    th::EngineConfig cfg;
    cfg.assetsDir = "/assets";
    auto* engine = new th::Engine(*registry, cfg);
    engine->scenes().setFile(0, "/bench/scene.json");
    std::string err;
    th::web::PageOptions po;
    po.adsPreview = false;
    po.atlas = th::web::pageAtlas("/atlas", cfg.assetsDir, err);
    if (!po.atlas) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 4;
    }
    if (!engine->loadSceneNow(0, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 4;
    }
    th::web::runPage(*engine, po);
    return 0;
}
