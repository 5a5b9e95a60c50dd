#pragma once
// The game's command line as a function: tinyhands's main() is only this, and
// a program that starts the game the same way (the bench's draw recorder)
// calls it with its own hooks.
#include "app/layer.h"

namespace th::sdl {
class DrawSink;
}

struct LaunchHooks {
    th::sdl::DrawSink* drawSink = nullptr;  // the window's painter tells it every frame's draws
};

// Runs what the options ask for (`tinyhands --help`) and returns the exit code.
int runTinyhands(int argc, char** argv, const LaunchHooks& hooks = {});
