#pragma once
// Draws the engine's scene with an SDL renderer: sprites from the atlas with
// their whole world transform, labels, particles, the backdrop, and the debug
// overlay. The window and the offscreen screenshots share this code.
#include "layer.h"
#include <SDL.h>

#include <set>
#include <string>
#include <vector>

#include "../engine.h"
#include "../input/input.h"
#include "atlas.h"
#include "particle_look.h"
#include "text.h"

namespace th::sdl {

// Sprites art is cooked at this many pixels per world unit: 1080 px / 6.4
// units is 168.75, so full HD draws the art at (slightly under) 1:1.
inline constexpr float kPixelsPerUnit = 170;

// The part of the render target the game draws into (pixels), seen through
// the camera's rule for that shape.
struct Viewport {
    int x = 0, y = 0, w = 1280, h = 720;
    float viewHeight() const { return Camera::viewHeightFor(w, h); }
    float pxPerUnit() const { return float(h) / viewHeight(); }
    float viewWidth() const { return viewHeight() * float(w) / float(h); }
    SDL_FPoint toScreen(Vec2 world) const {
        return {float(x) + (world.x / viewWidth() + 0.5f) * float(w), float(y) + (0.5f - world.y / viewHeight()) * float(h)};
    }
};
// The letterboxed viewport for a render target of this size (Camera::fit).
Viewport fitViewport(int targetW, int targetH);

class Painter {
public:
    Painter(SDL_Renderer* r, Atlas& atlas, TextCache& text) : r_(r), atlas_(atlas), text_(text) {}

    // Clears the target and draws the scene into the viewport.
    void drawScene(Engine& e, const Viewport& v);
    void drawDebug(Engine& e, const Viewport& v);
    // Overlay helpers (advert previews).
    void fillRect(const SDL_FRect& r, SDL_Color c);
    void fillRoundRect(const SDL_FRect& r, float radius, SDL_Color c);
    // Text centred on (cx, cy); returns its width.
    float text(const std::string& s, float cx, float cy, int px, SDL_Color c, bool bold = false);
    void endFrame();

    // Draw calls of the last drawScene (batches), for the tests and the bench.
    int lastBatches() const { return batches_; }
    int lastQuads() const { return quads_; }

private:
    struct Item {
        int order;
        uint64_t seq;
        int sub;  // sprite, label, particles of one object
        uint32_t index;
        Affine world;
    };
    void collect(Engine& e, uint32_t index, const Affine& parent, std::vector<Item>& out);
    void drawSprite(Engine& e, const ObjectData& d, const Affine& world, const Viewport& v);
    void drawLabel(Engine& e, const ObjectData& d, const Affine& world, const Viewport& v);
    void drawParticles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world, const Viewport& v);
    void quad(SDL_Texture* tex, const Affine& world, const Viewport& v, float x0, float y0, float x1, float y1,
              float u0, float v0, float u1, float v1, SDL_Color c);
    void flush();
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    SDL_Renderer* r_;
    Atlas& atlas_;
    TextCache& text_;
    EmitterTracker emitters_;
    std::vector<Item> items_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<ParticleSprite> parts_;
    SDL_Texture* batchTex_ = nullptr;
    std::set<std::string> warned_;
    int batches_ = 0, quads_ = 0;
};

}  // namespace th::sdl
