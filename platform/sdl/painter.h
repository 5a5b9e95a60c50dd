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
#include "../render/overlay.h"
#include "../render/scene_draw.h"
#include "../render/view.h"
#include "atlas.h"
#include "text.h"

namespace th::sdl {

using render::fitViewport;
using render::kPixelsPerUnit;
using render::Viewport;

class Painter : render::SceneSink, public render::Overlay {
public:
    Painter(SDL_Renderer* r, Atlas& atlas, TextCache& text) : r_(r), atlas_(atlas), text_(text) {}

    // Clears the target and draws the scene into the viewport.
    void drawScene(Engine& e, const Viewport& v);
    void drawDebug(Engine& e, const Viewport& v);
    // Overlay helpers (advert previews).
    void fillRect(const render::RectF& r, render::Rgba8 c) override;
    void fillRoundRect(const render::RectF& r, float radius, render::Rgba8 c) override;
    float text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold = false) override;
    void endFrame();

    // Draw calls of the last drawScene (batches), for the tests and the bench.
    int lastBatches() const { return batches_; }
    int lastQuads() const { return quads_; }

private:
    void artQuad(int page, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt, float u1,
                 float vb, Color c) override;
    bool label(const std::string& text, int px, float unitsPerPx, const Affine& world, Color c) override;
    void quad(SDL_Texture* tex, const Affine& world, const Viewport& v, float x0, float y0, float x1, float y1,
              float u0, float v0, float u1, float v1, SDL_Color c);
    void flush();
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    SDL_Renderer* r_;
    Atlas& atlas_;
    TextCache& text_;
    render::SceneDraw scene_;
    Engine* engine_ = nullptr;  // during drawScene
    const Viewport* view_ = nullptr;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* batchTex_ = nullptr;
    std::set<std::string> warned_;
    int batches_ = 0, quads_ = 0;
};

}  // namespace th::sdl
