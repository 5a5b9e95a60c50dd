#pragma once
// What the browser tests' build of the page asks of the running game
// (tests/web/hooks.cpp exports it to their script). The page a family loads
// never calls these, so its code leaves them out.
#include "layer.h"
#include <string>

#include "../math.h"

namespace th {
class Engine;
}

namespace th::web::probe {

// Set before the game starts by a build that steps the clock itself: when it
// says so, the page only draws and the game moves only by advance().
extern bool (*manualClock)();

// The running game's engine; null before the page runs.
Engine* engine();
// A world point in the canvas's CSS pixels: where a finger would touch it.
struct CssPoint {
    double x = 0, y = 0;
};
CssPoint toCss(Vec2 world);
// The atlas pages the painter holds as textures, by file, comma-separated.
std::string heldPages();
// The game moved on by `seconds` in the harness's fixed steps, ending as the
// page does when the game quits in one of them.
void advance(double seconds);

}  // namespace th::web::probe
