#pragma once
// Draws the engine's scene with an SDL renderer: sprites from the atlas with
// their whole world transform, labels, particles, the backdrop, advert
// previews and the debug overlay. The window and the offscreen screenshots
// share this code.
//
// A frame is first written down as a list of draws (drawScene and the overlay
// helpers), then put on the target by finish():
// - on OpenGL every draw is a batched textured mesh, every frame, as it comes;
// - on SDL's software renderer, where fill is nearly all of a frame's cost,
//   art and labels are drawn from copies made once at their size on screen
//   (scaled, turned, labels in their colour), so each draw is SDL's unscaled
//   copy, without blending where the copy is solid; and only the pixels whose
//   draws differ from the previous frame's list are drawn again, from the
//   topmost copy solid over them. present() then puts only those regions on
//   screen.
// Either way the pixels are those of drawing the whole list from the backdrop
// up (fullRedraw): a copy, a flat rectangle or text at its own size clipped to
// a region gives the same pixels as unclipped, and anything SDL would scale
// (particles, art too big for a copy) is never clipped, its whole region is
// drawn again with it.
#include "layer.h"
#include <SDL.h>

#include <cstdio>
#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "../engine.h"
#include "../input/input.h"
#include "atlas.h"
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
    // Writes every frame's list to this file, for the bench's bare SDL2 replay
    // (label textures go beside it as PNG files).
    bool dumpTo(const std::string& path);
    void endFrame();

    // How many pixels the last finish() drew again (software renderer).
    long lastPixelsDrawn() const { return pixelsDrawn_; }

private:
    static SDL_FRect sdlRect(const render::RectF& r) { return {r.x, r.y, r.w, r.h}; }
    static SDL_Color sdlColor(render::Rgba8 c) { return {c.r, c.g, c.b, c.a}; }
    // One draw of the list: a textured (or flat) mesh, and for upright atlas
    // art also the same picture as a copy of scaled art (`image`).
    struct Draw {
        SDL_Texture* tex = nullptr;  // null for atlas art on the software renderer: see pageTexture()
        uint64_t texId = 0;  // what the texture holds: atlas page + 1, or a text entry's id
        int firstVert = 0, verts = 0, firstIndex = 0, indices = 0;
        SDL_Color color{255, 255, 255, 255};
        SDL_Rect bounds{};  // pixels it can touch, within the viewport
        uint64_t hash = 0;
        bool image = false;
        // Drawn clipped it gives the same pixels as drawn whole, restricted to
        // the clip: copies of art, flat rectangles and unscaled labels. SDL
        // scales anything else with an error that depends on the clip.
        bool exact = false;
        int page = -1;    // -1: a label's picture, from `text`
        SDL_Surface* text = nullptr;
        SDL_Rect src{};   // the art's pixels in its page
        SDL_Rect dst{};   // where the whole art lands on screen
        int orient = 0;   // 0-7: which screen direction the art's x and y run in
        int scrollX = 0, scrollY = 0;  // a scrolled material: texture shift in screen pixels
        // Turned art (any other turn, or sheared): `dst` is the box the art
        // lands in on screen, and the copy is the art turned into it. The art's
        // top-left corner, relative to dst, then its top and left edges.
        bool turned = false;
        float turn[6] = {};
    };
    struct ScaledKey {
        uint64_t tex;  // the draw's texId
        int x, y, w, h, dw, dh, orient;
        uint32_t tint;  // a label's colour, which its copies are made in
        float turn[6];  // as a turned draw's, else zero
        bool operator==(const ScaledKey&) const = default;
        bool turned() const { return turn[2] != 0 || turn[3] != 0; }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Texture* tex = nullptr;
        bool opaque = false;  // every pixel
        // The largest band of whole rows or whole columns with no see-through
        // pixel, from the copy's top-left: art with a soft edge still hides
        // what is under its middle.
        SDL_Rect solid{};
        size_t bytes = 0;
        uint64_t frame = 0;  // the last frame that drew it
        std::list<ScaledKey>::iterator lru;
    };

    void addSprite(Engine& e, const ObjectData& d, const Affine& world);
    void addLabel(Engine& e, const ObjectData& d, const Affine& world);
    void addParticles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world);
    // Appends the quad's mesh to the current draw (a new one per call unless `join`).
    void quad(SDL_Texture* tex, uint64_t texId, const Affine& world, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1, SDL_Color c, bool join = false);
    void mesh(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni);
    void seal(Draw& d);
    bool pageTexture(int page, SDL_Texture*& tex);
    static bool isPage(uint64_t texId) { return texId && texId < 0xff; }
    bool copiedWhole(const Draw& d) const;
    // The upright art of a sprite as an image draw, when it is one.
    bool asImage(Draw& d, const SDL_FPoint* p, const SDL_FPoint* t, int page, SDL_Rect src, float fx, float fy);
    bool asTurnedImage(Draw& d, SDL_FPoint topLeft, SDL_FPoint topRight, SDL_FPoint bottomLeft, int page, SDL_Rect src);
    static ScaledKey keyOf(const Draw& d);
    static ScaledKey uprightKeyOf(const Draw& d);
    static uint32_t tintOf(const Draw& d);
    const Scaled* scaled(const Draw& d);
    const Scaled* use(const ScaledKey& k);
    void scaleMissing();
    void drawMeshes(size_t from, size_t to);
    // `solid`: draw without blending (only where the copy is solid).
    void drawImage(const Draw& d, const Scaled& s, bool solid = false);
    void finishSoftware();
    void dumpFrame();
    void dumpText(const TextCache::Entry& t);
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    SDL_Renderer* r_;
    Atlas& atlas_;
    TextCache& text_;
    bool software_ = false, softwareRenderer_ = false;
    render::ParticleQuads particles_;
    std::vector<std::string> missing_;
    std::vector<render::DrawItem> items_;
    std::set<std::string> warned_;

    // The frame's list.
    std::vector<Draw> draws_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_, batchIndices_;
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

    // Art scaled to its size on screen, newest use first.
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
    std::list<ScaledKey> lru_;
    size_t scaledBytes_ = 0;
    uint64_t frame_ = 0;

    std::FILE* dump_ = nullptr;
    std::string dumpDir_;
    std::set<uint64_t> dumpedTex_;
};

}  // namespace th::sdl
