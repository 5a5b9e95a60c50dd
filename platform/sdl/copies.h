#pragma once
// The software path's copies: art (and labels) made once at exactly their size
// on screen, so that a draw is SDL's unscaled copy, and without blending where
// the copy is solid. Upright art is stretched from its page (and turned by
// quarters); art at any other turn, or sheared, is turned from its upright
// copy by our own sampling (pixels.h); labels are made in their colour. The
// copies are kept while they are used, and those not used this frame until
// more than a screen of them are kept (the budget).
// Does not: decide what is drawn again or in which order (the painter does),
// draw meshes (meshes.h), or know the scene.
#include "layer.h"
#include <SDL.h>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "atlas.h"

namespace th::sdl {

// A draw seen as a copy of art: where the art lands on screen, and how.
struct ImageDraw {
    bool image = false;  // false: the draw is a mesh only
    uint64_t texId = 0;  // as the draw's mesh
    SDL_Color color{255, 255, 255, 255};
    int page = -1;                 // -1: a label's picture, from `text`
    SDL_Surface* text = nullptr;
    SDL_Rect src{};                // the art's pixels in its page
    SDL_Rect dst{};                // where the whole art lands on screen
    int orient = 0;                // 0-7: which screen direction the art's x and y run in
    int scrollX = 0, scrollY = 0;  // a scrolled material: texture shift in screen pixels
    // Turned art (any other turn, or sheared): `dst` is the box the art lands
    // in on screen, and the copy is the art turned into it. The art's top-left
    // corner, relative to dst, then its top and left edges.
    bool turned = false;
    float turn[6] = {};
};

// Makes `d` an image draw when the quad `p` (screen corners, with texture
// coordinates `t`) shows the art `src` of `page` in a way a copy can: upright,
// turned by quarters or mirrored; at any other turn or sheared when not
// scrolled. `fx`, `fy`: a scrolled material's texture offset. False (and `d`
// left as it was) otherwise, or for art far larger than the view.
bool asImage(ImageDraw& d, const SDL_FPoint* p, const SDL_FPoint* t, int page, SDL_Rect src, float fx, float fy,
             const SDL_Rect& view);
// What the draw shows, mixed into h (two draws alike show the same pixels).
uint64_t hashImage(const ImageDraw& d, uint64_t h);

class Copies {
public:
    struct Copy {
        SDL_Texture* tex = nullptr;
        bool opaque = false;  // every pixel
        // The largest band of whole rows or whole columns with no see-through
        // pixel, from the copy's top-left: art with a soft edge still hides
        // what is under its middle.
        SDL_Rect solid{};
    };

    Copies(SDL_Renderer* r, Atlas& atlas) : r_(r), atlas_(atlas) {}
    ~Copies();
    Copies(const Copies&) = delete;
    Copies& operator=(const Copies&) = delete;

    // A new frame: makes the copies these draws need and none is kept for.
    void make(const std::vector<const ImageDraw*>& draws);
    // The draw's copy, marked as used this frame; null when it could not be
    // made (SDL then draws it as a mesh).
    const Copy* find(const ImageDraw& d);
    // The copy at the draw's place, in its colour; `solid`: without blending.
    void draw(const ImageDraw& d, const Copy& c, bool solid = false);
    // The frame's end: copies of turned art not used this frame go (a turning
    // piece needs new ones every frame), then the least recently used unused
    // ones until the rest fit in one screen of this many pixels.
    void endFrame(long viewPixels);

private:
    struct Key {
        uint64_t tex;  // the draw's texId
        int x, y, w, h, dw, dh, orient;
        uint32_t tint;  // a label's colour, which its copies are made in
        float turn[6];  // as a turned draw's, else zero
        bool operator==(const Key&) const = default;
        bool turned() const { return turn[2] != 0 || turn[3] != 0; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Kept {
        Copy copy;
        size_t bytes = 0;
        uint64_t frame = 0;  // the last frame that drew it
        std::list<Key>::iterator lru;
    };
    using Map = std::unordered_map<Key, Kept, KeyHash>;

    static Key keyOf(const ImageDraw& d);
    static Key uprightKeyOf(const ImageDraw& d);
    static uint32_t tintOf(const ImageDraw& d);
    const Copy* use(const Key& k);
    Map::iterator drop(Map::iterator it);

    SDL_Renderer* r_;
    Atlas& atlas_;
    Map kept_;
    std::list<Key> lru_;  // newest use first
    size_t bytes_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace th::sdl
