#pragma once
// The SDL2 backends as the app sees them. Nothing above platform/ includes SDL:
// these entry points take engine types only.
#include "layer.h"
#include <functional>
#include <string>
#include <vector>

#include "../audio/synth.h"

namespace th {
class Engine;
}

namespace th::sdl {

class DrawSink;

// The window's size when none is asked for: the largest 16:9 size that fits
// the usable area of the display it opens on (less room for its title bar),
// at most 1280x720 and at least the window's smallest, 320x180.
struct WindowSize {
    int w, h;
};
WindowSize defaultWindowSize(int usableW, int usableH);

struct WindowOptions {
    int width = 1280, height = 720;
    bool sizeAsked = false;  // --window WxH: that size, whatever the display
    bool fullscreen = false;
    bool adsPreview = true;  // --ads off: calls still recorded, nothing drawn
    // Added with the window backend:
    int maxFrames = 0;               // --frames N: quit after N frames (0: run until quit)
    bool printFirstPresent = false;  // --print-first-frame: "first-frame <unix seconds>" after the first present
    bool uncapped = false;           // --uncapped: no 60 Hz frame limit (benchmarks)
    std::string renderer = "auto";   // --renderer auto|software|gl (auto: software without a GPU)
    std::string atlasDir;            // --atlas DIR: cooked atlas (default: TH_ATLAS, else the build tree)
    bool debugOverlay = false;       // --debug-overlay: start with the overlay on (F3 toggles)
    bool closeAdverts = false;       // autoplay: close an advert card as soon as it can be closed, as a finger would
    bool fixedStep = false;          // --fixed-step: every frame is 1/60 s of game, however long it took (benchmarks)
    bool fullRedraw = false;         // --full-redraw: every frame drawn whole (the software path's reference)
    DrawSink* drawSink = nullptr;    // told every frame's draw list (the bench records it; painter.h)
};

// Keys in the window: F11 or Alt+Enter full screen, F3 debug overlay,
// Escape the device Back key.

// Opens the window and runs the game until it quits. `beforeFrame` runs before
// every engine frame (the autoplay player queues its pointer events there).
// Returns the process exit code; a missing display is a clear error (code 3).
int runWindow(Engine& engine, const WindowOptions& options, std::function<void()> beforeFrame = {});

// Offscreen drawing with the window's drawing code, for --screenshot.
class Screenshots {
public:
    // The atlas is found as for the window (TH_ATLAS, else the build tree) unless given.
    Screenshots(const std::string& assetsDir, int width, int height, const std::string& atlasDir = {});
    ~Screenshots();
    bool ok() const;
    const std::string& error() const;
    // Draws the engine's current state and writes a PNG file.
    bool write(Engine& engine, const std::string& pngPath);
    // Draws it into pixels() only. Frames drawn in a row redraw only what
    // changed, as the window does, unless every frame is to be drawn whole.
    bool draw(Engine& engine);
    void setFullRedraw(bool on);
    // Every draw as the plain mesh SDL is handed (the painter's setPlain).
    void setPlain(bool on);
    // Pixels the last draw() put down again (the whole target when drawn whole).
    long pixelsDrawn() const;

    // The RGBA pixels of the last frame written (tests).
    const std::vector<unsigned char>& pixels() const;

private:
    struct Impl;
    Impl* impl_;
};

// Synthesises one sound clip from assets/sounds/NAME.json into a WAV file
// (--render-sound NAME OUT.wav). False with a one-line reason on failure.
using audio::renderSoundWav;

}  // namespace th::sdl
