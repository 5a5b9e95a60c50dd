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
};

class SceneDraw {
public:
    // Sends the scene's quads to the sink in drawing order. Art missing from
    // the atlas is logged once per key.
    void draw(Engine& e, const AtlasIndex& atlas, const Viewport& v, SceneSink& sink);

private:
    struct Item {
        int order;
        uint64_t seq;
        int sub;  // sprite, label, particles of one object
        uint32_t index;
        Affine world;
    };
    void collect(Engine& e, uint32_t index, const Affine& parent);
    void sprite(Engine& e, const ObjectData& d, const Affine& world, const AtlasIndex& atlas, SceneSink& sink);
    void particles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world, const AtlasIndex& atlas,
                   SceneSink& sink);
    void warnOnce(Engine& e, const std::string& key, const std::string& text);

    EmitterTracker emitters_;
    std::vector<Item> items_;
    std::vector<ParticleSprite> parts_;
    std::set<std::string> warned_;
};

// Font pixel sizes come in steps of about 9 %: a label that pulses or grows
// reuses a few rendered sizes instead of making new ones every frame.
int labelPixels(float wantPx);

}  // namespace th::render
