#pragma once
// Where the world lands on a render target: the fit of the 16:9 view into any
// target size. Shared by every backend, so the window, the screenshots and the
// page lay the game out alike.
#include <algorithm>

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
    // Whether a quad (its screen corners) reaches into the viewport: one wholly
    // outside (a dialog parked off screen) draws nothing and needs no art.
    bool sees(const Vec2 (&p)[4]) const {
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return x1 > float(x) && x0 < float(x + w) && y1 > float(y) && y0 < float(y + h);
    }
    bool operator==(const Viewport&) const = default;
};
// The letterboxed viewport for a render target of this size (Camera::fit).
inline Viewport fitViewport(int targetW, int targetH) {
    Camera::Area a = Camera::fit(targetW, targetH);
    return {a.x, a.y, a.w, a.h};
}

}  // namespace th::render
