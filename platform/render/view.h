#pragma once
// Where the world lands on a render target: the fit of the 16:9 view into any
// target size. Shared by every backend, so the window, the screenshots and the
// page lay the game out alike.
#include "../input/input.h"
#include "../math.h"

namespace th::render {

// Sprites art is cooked at this many pixels per world unit: 1080 px / 6.4
// units is 168.75, so full HD draws the art at (slightly under) 1:1.
inline constexpr float kPixelsPerUnit = 170;

// The part of the render target the game draws into (pixels, y down), seen
// through the camera's rule for that shape.
struct Viewport {
    int x = 0, y = 0, w = 1280, h = 720;
    float viewHeight() const { return Camera::viewHeightFor(w, h); }
    float pxPerUnit() const { return float(h) / viewHeight(); }
    float viewWidth() const { return viewHeight() * float(w) / float(h); }
    Vec2 toScreen(Vec2 world) const {
        return {float(x) + (world.x / viewWidth() + 0.5f) * float(w), float(y) + (0.5f - world.y / viewHeight()) * float(h)};
    }
    bool operator==(const Viewport&) const = default;
};
// The letterboxed viewport for a render target of this size (Camera::fit).
inline Viewport fitViewport(int targetW, int targetH) {
    Camera::Area a = Camera::fit(targetW, targetH);
    return {a.x, a.y, a.w, a.h};
}

}  // namespace th::render
