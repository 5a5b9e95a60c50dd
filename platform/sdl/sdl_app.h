#pragma once
// The SDL2 backends as the app sees them. Nothing above platform/ includes SDL:
// these entry points take engine types only.
#include <functional>
#include <string>
#include <vector>

namespace th {
class Engine;
}

namespace th::sdl {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool adsPreview = true;  // --ads off: calls still recorded, nothing drawn
};

// Opens the window and runs the game until it quits. `beforeFrame` runs before
// every engine frame (the autoplay player queues its pointer events there).
// Returns the process exit code; a missing display is a clear error (code 3).
int runWindow(Engine& engine, const WindowOptions& options, std::function<void()> beforeFrame = {});

// Offscreen drawing with the window's drawing code, for --screenshot.
class Screenshots {
public:
    Screenshots(const std::string& assetsDir, int width, int height);
    ~Screenshots();
    bool ok() const;
    const std::string& error() const;
    // Draws the engine's current state and writes a PNG file.
    bool write(Engine& engine, const std::string& pngPath);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace th::sdl
