#pragma once
// The web backend as the app sees them: entry points that take engine types
// only. Nothing above platform/ includes emscripten's headers.
#include "layer.h"
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../keep.h"

namespace th {
class Engine;
}
namespace th::render {
class AtlasIndex;
}

namespace th::web {

struct PageOptions {
    bool adsPreview = true;  // ?ads=off: calls still recorded, nothing drawn
    bool closeAdverts = false;  // autoplay: close an advert card as soon as it can be closed
    // The cooked atlas's index, read before the first scene (the scenes' art
    // check asks it); kept for the page's life.
    const render::AtlasIndex* atlas = nullptr;
};

// The page's cooked atlas index (in `dir`), read once and kept for the
// page's life. The page carries the cooked atlas, not the art's sources: its
// keys answer the art check of scenes in `assetsDir` from now on. Null, with
// why, when it cannot be read.
const render::AtlasIndex* pageAtlas(const std::string& dir, const std::string& assetsDir, std::string& why);

// Runs the game in the page's canvas. Returns at once: the browser calls each
// frame from then on, so the engine (and what `beforeFrame` uses) must outlive
// main. `beforeFrame` runs before every engine frame (the autoplay player).
// False when the game cannot start in this browser (the log has said why).
bool runPage(Engine& engine, const PageOptions& options, std::function<void()> beforeFrame = {});

// What the page keeps on this device: one local storage item (platform/keep.h).
std::unique_ptr<Keep> pageKeep();

// The game did not start: the page shows `why` (the line the command line
// prints) instead of its loading line, with a way to start from the menu.
void pageFailed(const std::string& why);

// The page address's parameters, decoded, in order (?mute&time-limit=20:
// {"mute", ""}, {"time-limit", "20"}), as page.js read them.
std::vector<std::pair<std::string, std::string>> pageAddress();

}  // namespace th::web
