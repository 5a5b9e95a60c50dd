// firstart: the art the main menu's first picture draws, as the page starts
// it (the grown-ups' corner, then the menu, one frame), written as JSON:
//   {"kept": [the corner's art, drawn in every scene], "scene": [the menu's]}
// The page's staging packs each list into a page of its own, so that the
// first frame waits for two small pages instead of every folder page the
// menu touches; the corner's stays while the menu's is freed with the menu.
//
//   firstart OUT.json
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/register.h"
#include "corner/grownups.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/particle_presets.h"
#include "platform/behaviour.h"
#include "platform/render/scene_draw.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: firstart OUT.json\n";
        return 2;
    }
    th::Registry reg;
    registerGame(reg);
    th::EngineConfig cfg;
    cfg.assetsDir = th::defaultAssetsDir();
    th::Engine engine(reg, cfg);
    std::string why;
    if (!corner::install(engine, corner::Settings{}, &why, 1)) {
        std::cerr << "firstart: " << why << "\n";
        return 1;
    }
    const std::vector<th::Obj> kept = engine.objects();
    if (!engine.loadSceneNow(0, &why)) {
        std::cerr << "firstart: " << why << "\n";
        return 1;
    }
    std::set<std::string> art[2];  // kept, scene
    auto look = [&] {
        for (th::Obj o : engine.objects()) {
            const th::ObjectData* d = o.data();
            if (!d || !o.active()) continue;
            auto& out = art[std::find(kept.begin(), kept.end(), o) != kept.end() ? 0 : 1];
            if (const std::string* a = th::render::currentArt(*d, engine.time());
                a && (d->sprite || d->animation) && (!d->sprite || d->sprite->color.a > 0))
                out.insert(*a);
            if (d->particles && o.particlesPlaying())
                if (const th::ParticlePreset* p = th::findParticlePreset(d->particles->preset)) out.insert(p->art);
        }
    };
    // What the page asks for as the scene loads, and what the first frame draws.
    look();
    engine.frame(1.0f / 60.0f);
    look();
    nlohmann::json j{{"kept", art[0]}, {"scene", art[1]}};
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::cerr << "firstart: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::string text = j.dump(1) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
