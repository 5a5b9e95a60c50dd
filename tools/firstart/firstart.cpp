// firstart: the art the main menu's first picture draws on a screen of any
// shape, as the page starts it (the grown-ups' corner, then the menu, one
// frame), written as JSON:
//   {"kept": [the corner's art, drawn in every scene], "scene": [the menu's]}
// The page's staging packs each list into pages of its own, so that the
// first frame waits for a few pages of just that art instead of every folder
// page the menu touches; the corner's stay while the menu's go with the menu.
//
//   firstart ATLAS_DIR OUT.json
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
#include "platform/behaviour.h"
#include "platform/harness/harness.h"
#include "platform/render/scene_draw.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: firstart ATLAS_DIR OUT.json\n";
        return 2;
    }
    th::render::AtlasIndex atlas;
    std::string why;
    if (!atlas.load(argv[1], why, false)) {
        std::cerr << "firstart: " << why << "\n";
        return 1;
    }
    th::Registry reg;
    registerGame(reg);
    th::EngineConfig cfg;
    cfg.assetsDir = th::defaultAssetsDir();
    th::Engine engine(reg, cfg);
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
        for (const th::render::SeenArt& s : th::render::artSeen(engine, atlas))
            art[std::find(kept.begin(), kept.end(), s.object) != kept.end() ? 0 : 1].insert(s.art);
    };
    // What the page asks for as the scene loads, and what the first frame draws.
    look();
    engine.frame(1.0f / 60.0f);
    look();
    nlohmann::json j{{"kept", art[0]}, {"scene", art[1]}};
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) {
        std::cerr << "firstart: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::string text = j.dump(1) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
