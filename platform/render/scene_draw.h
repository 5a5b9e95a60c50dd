#pragma once
// What a frame draws, whatever draws it: the engine's objects in sorting order
// (ties by creation), each as textured quads of atlas art, labels and particles.
// A backend supplies a sink that turns quads into its own draw calls.
#include <set>
#include <string>
#include <vector>

#include "../engine.h"
#include "atlas_index.h"
#include "particle_look.h"
#include "view.h"

namespace th::render {

class SceneSink {
public:
    virtual ~SceneSink() = default;
    // Atlas art: local corners (x0, y0)-(x1, y1) under `m`, texture coordinates
    // in the page (0..1, rows top-down: vt is the quad's top edge).
    virtual void artQuad(int page, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt,
                         float u1, float vb, Color c) = 0;
    // A label's text rendered white at `px` pixels, drawn centred on `world`
    // at `unitsPerPx` local units per text pixel and tinted `c`. False when the
    // text would need a texture too large to make (the walk says so once).
    virtual bool label(const std::string& text, int px, float unitsPerPx, const Affine& world, Color c) = 0;
    // The whole viewport under one flat colour (straight alpha): the fade.
    virtual void fill(Color c) = 0;
};

// One thing to draw: an object's sprite, label or particles, with its world
// transform, or over them all the fade of a change of scene (fadeColor, the
// whole viewport). Every backend draws the scene in this order.
struct DrawItem {
    enum Kind { Sprite, Label, Particles, Fade };
    int order;
    uint64_t seq;
    Kind kind;
    uint32_t index;
    Affine world;
};
// The active objects' sprites, labels and particles in drawing order: sorting
// order, then creation, then sprite before label before particles; last the
// fade while one runs.
void collectDrawItems(Engine& e, std::vector<DrawItem>& out);
// A change of scene fades from the new scene's own backdrop colour (soft in the
// day scenes, the night's blue on the break, so nothing lights up there), as
// much of it as covers the picture now (Engine::fade).
inline Color fadeColor(const Engine& e) {
    Color b = e.backdrop();
    return {b.r, b.g, b.b, e.fade()};
}
// The art a sprite shows now: its animation's frame, else its own art.
const std::string* currentArt(const ObjectData& d, double now);
// The art the scene's active, visible sprites show now: what a backend may
// start loading before its first frame.
std::vector<std::string> artInView(Engine& e);
// What a frame now draws on a screen of any shape (from 4:3 to 21:9: beyond
// those a view is letterboxed to one of them): each sprite with any part on
// screen, its art, and every playing emitter's art. Off-screen art (a dialog
// parked beside the view) is left out, as the page's painter leaves it.
struct SeenArt {
    Obj object;
    std::string art;
};
std::vector<SeenArt> artSeen(Engine& e, const AtlasIndex& atlas);
// The atlas pages holding any art the loaded scenes may draw, shown or not
// (sprites' art, their animations' frames, their particles'), by page. A
// backend frees the others' pixels when a scene has loaded.
std::vector<bool> pagesInUse(Engine& e, const AtlasIndex& atlas);

// What a sprite shows now, as both backends draw it: its atlas art, where that
// sits in its page, the sprite's corners local to the object, and how far its
// material has scrolled.
struct SpriteArt {
    const AtlasSprite* art = nullptr;
    Vec2 size;
    float U0, VT, U1, VB;  // in the page, 0..1, rows top-down (U0 > U1 when mirrored)
    float left, bottom;    // the sprite's bottom-left corner, local
    float fx, fy;          // the material's scroll, fractions of the art
};
// False when there is nothing to draw: hidden or without art, or art the atlas
// lacks (`missing` then names it, for the caller's one warning).
bool spriteArt(Engine& e, const ObjectData& d, const AtlasIndex& atlas, SpriteArt& out,
               const std::string** missing);

// One piece of a sprite: local corners and texture coordinates (rows top-down).
struct ArtPiece {
    float x0, y0, x1, y1, u0, vt, u1, vb;
};
// A sprite of `size` from (left, bottom) showing atlas art at (U0, VT)-(U1, VB),
// with its material scrolled by the fractions (fx, fy): the texture repeats, so
// the sprite is cut where it wraps, in up to four pieces (one when unscrolled).
template <class F>
void forEachArtPiece(float left, float bottom, Vec2 size, float U0, float VT, float U1, float VB, float fx, float fy,
                     F&& piece) {
    if (fx == 0 && fy == 0) return piece(ArtPiece{left, bottom, left + size.x, bottom + size.y, U0, VT, U1, VB});
    struct Seg {
        float s0, s1, t0, t1;  // sprite fraction and texture fraction
    };
    Seg xs[2] = {{0, 1 - fx, fx, 1}, {1 - fx, 1, 0, fx}};
    Seg ys[2] = {{0, 1 - fy, fy, 1}, {1 - fy, 1, 0, fy}};
    for (auto& sx : xs) {
        if (sx.s1 - sx.s0 <= 1e-6f) continue;
        for (auto& sy : ys) {
            if (sy.s1 - sy.s0 <= 1e-6f) continue;
            // Texture rows run top-down; the sprite's t runs bottom-up.
            piece(ArtPiece{left + sx.s0 * size.x, bottom + sy.s0 * size.y, left + sx.s1 * size.x,
                           bottom + sy.s1 * size.y, U0 + sx.t0 * (U1 - U0), VB + (VT - VB) * sy.t1,
                           U0 + sx.t1 * (U1 - U0), VB + (VT - VB) * sy.t0});
        }
    }
}

// The particles of the scene's emitters, each as a quad of its atlas art.
// Both backends draw particles this way; each keeps one for its frames.
class ParticleQuads {
public:
    struct Quad {
        int page;
        Affine m;
        ArtPiece piece;  // corners local to `m`, texture coordinates in the page
        Color color;
    };
    // An object's live particles now. Art the atlas lacks is named in
    // `missing` (the caller warns once per name) and not drawn.
    const std::vector<Quad>& of(Engine& e, uint32_t index, const ObjectData& d, const Affine& world,
                                const AtlasIndex& atlas, std::vector<std::string>& missing);
    void endFrame() { emitters_.endFrame(); }

private:
    EmitterTracker emitters_;
    std::vector<ParticleSprite> parts_;
    std::vector<Quad> quads_;
};

class SceneDraw {
public:
    // Sends the scene's quads to the sink in drawing order. Art missing from
    // the atlas is logged once per key.
    void draw(Engine& e, const AtlasIndex& atlas, const Viewport& v, SceneSink& sink);

private:
    void sprite(Engine& e, const ObjectData& d, const Affine& world, const AtlasIndex& atlas, SceneSink& sink);
    void particles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world, const AtlasIndex& atlas,
                   SceneSink& sink);
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    ParticleQuads particles_;
    std::vector<std::string> missing_;
    std::vector<DrawItem> items_;
    std::set<std::string> warned_;
};

// Font pixel sizes come in steps of about 9 %: a label that pulses or grows
// reuses a few rendered sizes instead of making new ones every frame.
int labelPixels(float wantPx);

}  // namespace th::render
