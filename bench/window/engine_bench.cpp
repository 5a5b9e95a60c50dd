// The reference workload on our engine: the scene file bench/window/scene.json
// (60 sprites, 40 of them tweening position and scale) in the real window, or
// any of the game's scenes with --scene.
//   th-window-bench [--frames N] [--print-first-frame] [--renderer auto|software|gl] [--scene FILE]
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/register.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/sdl/sdl_app.h"
#include "bench_tween.h"


int main(int argc, char** argv) {
    th::sdl::WindowOptions opt;
    opt.uncapped = true;
    // 1/60 s of game a frame, as the peers animate: the same frames whatever a frame costs
    // (by the clock, a quicker frame would move the sprites less and draw less).
    opt.fixedStep = true;
    opt.atlasDir = TH_BENCH_ATLAS_DIR;  // the game's art and the bench's own
    std::string scene = TH_BENCH_SCENE;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--frames") opt.maxFrames = std::atoi(next().c_str());
        else if (a == "--print-first-frame") opt.printFirstPresent = true;
        else if (a == "--renderer") opt.renderer = next();
        else if (a == "--scene") scene = next();
        else {
            std::cerr << "usage: th-window-bench [--frames N] [--print-first-frame] [--renderer R] [--scene FILE]\n";
            return 2;
        }
    }
    th::Registry registry;
    registerGame(registry);  // so the game's own scenes load too (whole-game memory)
    registry.add<bench::BenchTween>("benchtween");
    th::EngineConfig cfg;
    cfg.assetsDir = TH_ASSETS_DIR;
    th::Engine engine(registry, cfg);
    engine.scenes().setFile(0, scene);
    std::string err;
    if (!engine.loadSceneNow(0, &err)) {
        std::cerr << err << "\n";
        return 4;
    }
    return th::sdl::runWindow(engine, opt);
}
