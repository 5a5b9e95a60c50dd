#pragma once
// The batched meshes: a frame's draws written down as textured (or flat)
// triangle meshes in screen pixels, and put on the target with as few
// SDL_RenderGeometry calls as their textures allow. On OpenGL this is every
// draw of every frame; on the software path it is what is left to SDL (art
// too big for a copy, particles, the advert cards' shapes).
// Upright quads are clipped to the view and cut into pieces here, not by SDL,
// whose software blit goes wrong when clipped at the edge or wider than about
// 1100 px.
// Does not: decide what is drawn again (the painter does), copy art (copies.h),
// or know the scene.
#include "layer.h"
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "../math.h"
#include "../render/view.h"
#include "atlas.h"

namespace th::sdl {

// FNV-1a over bytes: what a draw is, to tell whether it changed between frames.
inline constexpr uint64_t kHashStart = 14695981039346656037ull;
inline uint64_t mixHash(uint64_t h, const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
template <class T>
uint64_t mixHash(uint64_t h, const T& v) {
    return mixHash(h, &v, sizeof v);
}

class MeshList {
public:
    struct Mesh {
        SDL_Texture* tex = nullptr;  // null for flat, and for atlas art not yet in a texture (see draw())
        uint64_t texId = 0;          // what the texture holds: 0 flat, atlas page + 1, or a label's (id << 8 | 0xff)
        int firstVert = 0, verts = 0, firstIndex = 0, indices = 0;
    };
    static bool isPage(uint64_t texId) { return texId && texId < 0xff; }

    void clear();
    size_t size() const { return meshes_.size(); }
    const Mesh& operator[](size_t i) const { return meshes_[i]; }
    const SDL_Vertex* vertices(size_t i) const { return verts_.data() + meshes_[i].firstVert; }
    // The mesh's indices, counted from its first vertex.
    int index(size_t i, int k) const { return indices_[size_t(meshes_[i].firstIndex + k)] - meshes_[i].firstVert; }

    // Starts a new mesh, which quad() adds to.
    void begin(SDL_Texture* tex, uint64_t texId);
    // A whole mesh of its own.
    void add(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni);
    // Adds to the last mesh the quad (x0, y0)-(x1, y1) of local space under
    // `m`, its texture from (u0, vt) at its top left to (u1, vb) at its bottom
    // right; nothing when it is upright and wholly outside the view.
    void quad(const render::Viewport& view, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt,
              float u1, float vb, SDL_Color c);

    // The pixels mesh i can touch, within `clip` (one pixel of margin: SDL
    // rounds the corners its own way).
    SDL_Rect bounds(size_t i, const SDL_Rect& clip) const;
    // Its vertices and indices mixed into h.
    uint64_t hash(size_t i, uint64_t h) const;
    // True for a mesh SDL takes as one rectangle and fills, or copies
    // unscaled: drawn clipped it gives the same pixels as drawn whole.
    bool copiedWhole(size_t i) const;

    // Meshes [from, to) onto the target, blended. Atlas art with no texture
    // yet gets its page's.
    void draw(SDL_Renderer* r, Atlas& atlas, size_t from, size_t to);

private:
    std::vector<Mesh> meshes_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_, batch_;
};

}  // namespace th::sdl
