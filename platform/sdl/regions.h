#pragma once
// The rectangles of the screen that the software path draws again: plain
// rectangle arithmetic in screen pixels, and how overlapping regions merge.
// Does not: decide which draws changed (the painter's finishSoftware does),
// or draw anything.
#include "layer.h"
#include <SDL.h>

#include <vector>

namespace th::sdl {

inline bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
inline bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
inline bool contains(const SDL_Rect& outer, const SDL_Rect& in) {
    return in.x >= outer.x && in.y >= outer.y && in.x + in.w <= outer.x + outer.w && in.y + in.h <= outer.y + outer.h;
}
inline SDL_Rect clipTo(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}
inline SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

inline long area(const SDL_Rect& r) { return long(r.w) * r.h; }

// Two overlapping regions become the rectangle around both where that is no
// larger than the two (whose overlap is then drawn twice); two that overlap
// a little, such as clouds along a row, stay two. Drawn twice, a region's
// pixels come out the same: each is drawn from its bottom up.
void mergeOverlapping(std::vector<SDL_Rect>& rs);

}  // namespace th::sdl
