#pragma once
// Draws the engine's scene with an SDL renderer: sprites from the atlas with
// their whole world transform, labels, particles, the backdrop, advert
// previews and the debug overlay. The window and the offscreen screenshots
// share this code. This file is the frame's flow; the work is in three others:
// - meshes.h: the frame's list of draws as batched meshes, which OpenGL draws
//   every frame whole, as they come;
// - copies.h: on SDL's software renderer, where fill is nearly all of a
//   frame's cost, art and labels copied once at their size on screen, so each
//   draw is SDL's unscaled copy, without blending where the copy is solid;
// - regions.h: the rectangles drawn again on the software renderer. Only the
//   pixels whose draws differ from the previous frame's list are drawn again,
//   each region from the topmost copy solid over it; present() then puts only
//   those regions on screen.
// Either way the pixels are those of drawing the whole list from the backdrop
// up (setFullRedraw): a copy, a flat rectangle or text at its own size clipped
// to a region gives the same pixels as unclipped, and anything SDL would scale
// (particles, art too big for a copy) is never clipped, its whole region is
// drawn again with it.
// Does not: walk the scene (render::collectDrawItems does, for both painters),
// decide what a sprite shows (render::spriteArt), or write anything down for
// the bench (a DrawSink does).
#include "layer.h"
#include <SDL.h>

#include <set>
#include <string>
#include <vector>

#include "../engine.h"
#include "../input/input.h"
#include "atlas.h"
#include "copies.h"
#include "meshes.h"
#include "../render/overlay.h"
#include "../render/particle_look.h"
#include "../render/scene_draw.h"
#include "../render/view.h"
#include "text.h"

namespace th::sdl {

using render::kPixelsPerUnit;

// The shared viewport, with screen points as SDL takes them.
struct Viewport : render::Viewport {
    SDL_FPoint toScreen(Vec2 world) const {
        Vec2 p = render::Viewport::toScreen(world);
        return {p.x, p.y};
    }
    bool operator==(const Viewport&) const = default;
};
// The letterboxed viewport for a render target of this size (Camera::fit).
Viewport fitViewport(int targetW, int targetH);
using render::artInView;

// A frame's list as the plain meshes it is, in drawing order, handed to a
// DrawSink before the painter draws it.
struct DrawnFrame {
    Viewport view;
    SDL_Color backdrop;
    const MeshList& meshes;
    // Mesh i's texture: atlas page texId - 1 (MeshList::isPage), whose file is
    // atlas.pagePath(page); else a label's picture, pictures[i]; else flat.
    const std::vector<const SDL_Surface*>& pictures;
    const Atlas& atlas;
};
class DrawSink {
public:
    virtual ~DrawSink() = default;
    virtual void frame(const DrawnFrame& f) = 0;
};

class Painter : public render::Overlay {
public:
    Painter(SDL_Renderer* r, Atlas& atlas, TextCache& text);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Starts a frame's list with the backdrop and the scene's draws.
    void drawScene(Engine& e, const Viewport& v);
    // Overlay helpers (advert previews), added to the list after the scene.
    void fillRect(const SDL_FRect& r, SDL_Color c);
    void fillRoundRect(const SDL_FRect& r, float radius, SDL_Color c);
    // Text centred on (cx, cy); returns its width.
    float text(const std::string& s, float cx, float cy, int px, SDL_Color c, bool bold = false);
    // The same, as the shared advert previews draw them.
    void fillRect(const render::RectF& r, render::Rgba8 c) override { fillRect(sdlRect(r), sdlColor(c)); }
    void fillRoundRect(const render::RectF& r, float radius, render::Rgba8 c) override {
        fillRoundRect(sdlRect(r), radius, sdlColor(c));
    }
    float text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold = false) override {
        return text(s, cx, cy, px, sdlColor(c), bold);
    }
    // Puts the list on the target and starts a new one.
    void finish();
    // Drawn straight onto the target after finish() (the next frame redraws all).
    void drawDebug(Engine& e, const Viewport& v);
    // Shows what finish() drew: on the software renderer only its regions.
    void present(SDL_Window* window);
    // The next frame is drawn whole (the window was exposed or resized).
    void invalidate() { invalid_ = true; }
    // Draw every frame whole, the plain way (the tests' reference, --full-redraw).
    void setFullRedraw(bool on) { fullRedraw_ = on; }
    // Every draw as the mesh it is, every frame whole, as on OpenGL: what the
    // bench's bare replay draws (the tests compare the copies with it).
    void setPlain(bool on) { software_ = !on && softwareRenderer_; }
    // Hands every frame's list to `sink` (null: to none); label pictures are
    // kept from then on.
    void setSink(DrawSink* sink);
    void endFrame();

    // How many pixels the last finish() drew again (software renderer).
    long lastPixelsDrawn() const { return pixelsDrawn_; }

private:
    static SDL_FRect sdlRect(const render::RectF& r) { return {r.x, r.y, r.w, r.h}; }
    static SDL_Color sdlColor(render::Rgba8 c) { return {c.r, c.g, c.b, c.a}; }
    // One draw of the list, beside its mesh (meshes_[i] for draws_[i]).
    struct Draw {
        ImageDraw image;                 // on the software renderer, the same picture as a copy
        const SDL_Surface* picture = nullptr;  // a label's pixels, when the text cache keeps them
        SDL_Rect bounds{};               // pixels it can touch, within the viewport
        uint64_t hash = 0;               // what it draws, to compare with the last frame's
        // Drawn clipped it gives the same pixels as drawn whole, restricted to
        // the clip: copies of art, flat rectangles and unscaled labels. SDL
        // scales anything else with an error that depends on the clip.
        bool exact = false;
    };

    void addSprite(Engine& e, const ObjectData& d, const Affine& world);
    void addLabel(Engine& e, const ObjectData& d, const Affine& world);
    void addParticles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world);
    // A new draw with its mesh.
    Draw& newDraw(SDL_Texture* tex, uint64_t texId, SDL_Color c);
    // Appends the quad's mesh to a new draw, or to the last one with `join`.
    void quad(SDL_Texture* tex, uint64_t texId, const Affine& world, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1, SDL_Color c, bool join = false);
    void mesh(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni);
    void seal(size_t i);
    bool pageTexture(int page, SDL_Texture*& tex);
    void finishSoftware();
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    SDL_Renderer* r_;
    Atlas& atlas_;
    TextCache& text_;
    bool software_ = false, softwareRenderer_ = false;
    render::ParticleQuads particles_;
    std::vector<std::string> missing_;
    std::vector<render::DrawItem> items_;
    std::set<std::string> warned_;
    Copies copies_;
    DrawSink* sink_ = nullptr;

    // The frame's list.
    MeshList meshes_;
    std::vector<Draw> draws_;
    bool haveScene_ = false;
    Viewport view_;
    SDL_Color backdrop_{};
    Viewport vp_;  // the viewport of the scene being added

    // The previous frame's list, as the software renderer left it on the target.
    std::vector<Draw> prev_;
    Viewport prevView_;
    SDL_Color prevBackdrop_{};
    bool invalid_ = true, fullRedraw_ = false, presentAll_ = true;
    std::vector<SDL_Rect> regions_;
    long pixelsDrawn_ = 0;
    std::vector<const ImageDraw*> wanted_;        // this frame's image draws, for copies_
    std::vector<const SDL_Surface*> pictures_;    // for sink_
};

}  // namespace th::sdl
