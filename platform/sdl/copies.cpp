#include "copies.h"

#include <algorithm>
#include <cmath>

#include "meshes.h"
#include "pixels.h"
#include "regions.h"

namespace th::sdl {

namespace {

// Art turned by any other angle, or sheared: the box it lands in on screen,
// and where its corners are in that box.
bool asTurnedImage(ImageDraw& d, SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint bl, int page, SDL_Rect src,
                   const SDL_Rect& view) {
    SDL_FPoint br{tr.x + bl.x - tl.x, tr.y + bl.y - tl.y};
    float left = std::min({tl.x, tr.x, bl.x, br.x}), right = std::max({tl.x, tr.x, bl.x, br.x});
    float top = std::min({tl.y, tr.y, bl.y, br.y}), bottom = std::max({tl.y, tr.y, bl.y, br.y});
    if (!(right - left < 4096 && bottom - top < 4096) || src.w < 1 || src.h < 1) return false;
    SDL_Rect dst{int(std::floor(left)), int(std::floor(top)), 0, 0};
    dst.w = int(std::ceil(right)) - dst.x;
    dst.h = int(std::ceil(bottom)) - dst.y;
    float ex = tr.x - tl.x, ey = tr.y - tl.y, fx = bl.x - tl.x, fy = bl.y - tl.y;
    if (dst.w < 1 || dst.h < 1 || !(std::abs(ex * fy - ey * fx) >= 1)) return false;  // (almost) no area
    if (double(dst.w) * dst.h > 4.0 * view.w * view.h) return false;
    // + 0.0f: no negative zero, so that equal keys hash alike.
    float turn[6] = {tl.x - float(dst.x) + 0.0f, tl.y - float(dst.y) + 0.0f, ex + 0.0f, ey + 0.0f, fx + 0.0f, fy + 0.0f};
    std::copy(turn, turn + 6, d.turn);
    d.turned = d.image = true;
    d.orient = 0;
    d.page = page;
    d.src = src;
    d.dst = dst;
    return true;
}

}  // namespace

// Upright art (turned by quarters or mirrored at most) is an image draw: on
// the software renderer it is copied from art scaled to exactly its size on
// screen. `fx`, `fy`: a scrolled material's texture offset.
bool asImage(ImageDraw& d, const SDL_FPoint* p, const SDL_FPoint* t, int page, SDL_Rect src, float fx, float fy,
             const SDL_Rect& view) {
    constexpr float kEps = 0.01f;
    auto same = [](float a, float b) { return std::abs(a - b) < kEps; };
    bool level = same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x);
    bool turned = same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y);
    // Which corner of the quad the art's top-left, top-right and bottom-left corners are.
    float umin = std::min({t[0].x, t[1].x, t[2].x, t[3].x}), vmin = std::min({t[0].y, t[1].y, t[2].y, t[3].y});
    int tl = -1, tr = -1, bl = -1;
    for (int k = 0; k < 4; ++k) {
        bool u = t[k].x == umin, v = t[k].y == vmin;
        if (u && v) tl = k;
        else if (!u && v) tr = k;
        else if (u && !v) bl = k;
    }
    if (tl < 0 || tr < 0 || bl < 0) return false;
    if (!level && !turned) return fx == 0 && fy == 0 && asTurnedImage(d, p[tl], p[tr], p[bl], page, src, view);
    float left = std::min({p[0].x, p[1].x, p[2].x}), right = std::max({p[0].x, p[1].x, p[2].x});
    float top = std::min({p[0].y, p[1].y, p[2].y}), bottom = std::max({p[0].y, p[1].y, p[2].y});
    if (!(right - left < 16384 && bottom - top < 16384)) return false;
    SDL_Rect dst{int(std::lround(left)), int(std::lround(top)), 0, 0};
    dst.w = int(std::lround(right)) - dst.x;
    dst.h = int(std::lround(bottom)) - dst.y;
    if (dst.w < 1 || dst.h < 1 || src.w < 1 || src.h < 1) return false;
    // Art far larger than the view is left to SDL rather than kept scaled.
    if (double(dst.w) * dst.h > 4.0 * view.w * view.h) return false;
    // Which corner of the screen rectangle the art's top-left, top-right and
    // bottom-left corners land on.
    float midx = (left + right) / 2, midy = (top + bottom) / 2;
    bool right0 = p[tl].x > midx, bottom0 = p[tl].y > midy;
    bool swap = std::abs(p[tr].x - p[tl].x) < std::abs(p[tr].y - p[tl].y);
    // The art's y must run along the other screen axis, away from its top-left.
    bool ok = swap ? ((p[tr].y > midy) != bottom0 && (p[bl].x > midx) != right0)
                   : ((p[tr].x > midx) != right0 && (p[bl].y > midy) != bottom0);
    if (!ok) return false;
    d.orient = int(swap) | int(right0) << 1 | int(bottom0) << 2;
    if ((fx != 0 || fy != 0) && d.orient != 0) return false;
    d.image = true;
    d.page = page;
    d.src = src;
    d.dst = dst;
    d.scrollX = int(std::lround(fx * float(dst.w))) % dst.w;
    d.scrollY = int(std::lround(fy * float(dst.h))) % dst.h;
    return true;
}

uint64_t hashImage(const ImageDraw& d, uint64_t h) {
    h = mixHash(h, d.page);
    h = mixHash(h, d.src);
    h = mixHash(h, d.dst);
    h = mixHash(h, d.orient);
    h = mixHash(h, d.scrollX);
    h = mixHash(h, d.scrollY);
    h = mixHash(h, d.color);
    return mixHash(h, d.turn);
}

size_t Copies::KeyHash::operator()(const Key& k) const {
    uint64_t h = mixHash(kHashStart, k.tex);
    for (int v : {k.x, k.y, k.w, k.h, k.dw, k.dh, k.orient}) h = mixHash(h, v);
    return size_t(mixHash(mixHash(h, k.tint), k.turn));
}

Copies::~Copies() {
    for (auto& [k, c] : kept_) SDL_DestroyTexture(c.copy.tex);
}

// Labels are white text: their copies are made in their colour (a tinted copy
// costs a third of a tinted draw). Art keeps its tint for the draw.
uint32_t Copies::tintOf(const ImageDraw& d) {
    SDL_Color c = d.page < 0 ? d.color : SDL_Color{255, 255, 255, 255};
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Turned art's upright copy at its size on screen, which it is turned from.
Copies::Key Copies::uprightKeyOf(const ImageDraw& d) {
    int w = std::max(1, int(std::lround(std::hypot(d.turn[2], d.turn[3]))));
    int h = std::max(1, int(std::lround(std::hypot(d.turn[4], d.turn[5]))));
    return {d.texId, d.src.x, d.src.y, d.src.w, d.src.h, w, h, 0, tintOf(d), {}};
}

Copies::Key Copies::keyOf(const ImageDraw& d) {
    Key k{d.texId, d.src.x, d.src.y, d.src.w, d.src.h, d.dst.w, d.dst.h, d.orient, tintOf(d), {}};
    std::copy(d.turn, d.turn + 6, k.turn);
    return k;
}

const Copies::Copy* Copies::find(const ImageDraw& d) { return use(keyOf(d)); }

// The copy made for this key (marked as used this frame), or null.
const Copies::Copy* Copies::use(const Key& k) {
    auto it = kept_.find(k);
    if (it == kept_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    it->second.frame = frame_;
    return it->second.copy.tex ? &it->second.copy : nullptr;
}


// Makes the copies of art the frame's image draws need and no copy has yet.
// Upright art is stretched from its page to its size on screen (and turned by
// quarters). Other turns are taken from the art's upright copy at that size,
// made first and kept like any other: a small picture stays in the cache as it
// is read across, where the page does not. (Worker threads for this were
// measured against none and bought nothing a goal needs: bench/README.md.)
void Copies::make(const std::vector<const ImageDraw*>& draws) {
    ++frame_;
    struct Job {
        Key key;
        SDL_Surface* from = nullptr;  // the page, a label's picture, or for turned art its upright copy
        SDL_Surface* to = nullptr;    // over the new copy's pixels
        SDL_Texture* tex = nullptr;
        bool ok = false;
        SDL_Rect solid{};
    };
    auto work = [](Job& j) {
        if (!j.from || !j.to) return;
        int W = j.key.dw, H = j.key.dh;
        if (j.key.turned()) {
            turnArt(static_cast<const char*>(j.from->pixels), j.from->pitch, {0, 0, j.from->w, j.from->h}, j.key.turn,
                    static_cast<char*>(j.to->pixels), j.to->pitch, W, H);
            j.ok = true;  // its corners are clear: no solid band
            return;
        }
        SDL_Rect src{j.key.x, j.key.y, j.key.w, j.key.h};
        bool swap = j.key.orient & 1, right0 = j.key.orient & 2, bottom0 = j.key.orient & 4;
        // Upright art is stretched straight into its copy; art turned by
        // quarters first into a picture of its own, then turned on the way in.
        SDL_Surface* mid = j.key.orient == 0
                               ? j.to
                               : SDL_CreateRGBSurfaceWithFormat(0, swap ? H : W, swap ? W : H, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!mid) return;
        if (SDL_SoftStretchLinear(j.from, &src, mid, nullptr) == 0) {
            for (int y = 0; mid != j.to && y < mid->h; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(mid->pixels) + y * mid->pitch);
                for (int x = 0; x < mid->w; ++x) {
                    // The art's (x, y) on screen, from the corner its top-left lands on.
                    int ax = swap ? y : x, ay = swap ? x : y;
                    int dx = right0 ? W - 1 - ax : ax, dy = bottom0 ? H - 1 - ay : ay;
                    reinterpret_cast<uint32_t*>(static_cast<char*>(j.to->pixels) + dy * j.to->pitch)[dx] = row[x];
                }
            }
            if (j.key.tint != 0xffffff) tint(static_cast<char*>(j.to->pixels), j.to->pitch, W, H, j.key.tint);
            j.solid = solidBand(static_cast<const char*>(j.to->pixels), j.to->pitch, W, H);
            j.ok = true;
        }
        if (mid != j.to) SDL_FreeSurface(mid);
    };
    for (bool turned : {false, true}) {
        std::vector<Job> jobs;
        std::vector<std::pair<SDL_Surface*, SDL_Texture*>> sources;  // read from, and the copy's texture
        std::vector<std::pair<int, SDL_Surface*>> pages;
        for (const ImageDraw* dp : draws) {
            const ImageDraw& d = *dp;
            if (turned && !d.turned) continue;
            Key key = d.turned && !turned ? uprightKeyOf(d) : keyOf(d);
            if (kept_.count(key) || std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == key; }))
                continue;
            Job j;
            j.key = key;
            if (turned) {
                Key upKey = uprightKeyOf(d);
                const Copy* up = use(upKey);
                void* px = nullptr;
                int pitch = 0;
                // A streaming texture of the software renderer hands out its own pixels.
                if (!up || SDL_LockTexture(up->tex, nullptr, &px, &pitch) != 0) continue;
                j.from = SDL_CreateRGBSurfaceWithFormatFrom(px, upKey.dw, upKey.dh, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
                sources.push_back({j.from, up->tex});
            } else if (d.page < 0) {
                if (!d.text) continue;
                j.from = d.text;
            } else {
                auto pg = std::find_if(pages.begin(), pages.end(), [&](auto& p) { return p.first == d.page; });
                if (pg == pages.end()) {
                    void* px = nullptr;
                    int pitch = 0;
                    if (!atlas_.lockPixels(d.page, &px, &pitch)) continue;
                    pages.push_back({d.page, SDL_CreateRGBSurfaceWithFormatFrom(px, atlas_.pageWidth(d.page),
                                                                                atlas_.pageHeight(d.page), 32, pitch,
                                                                                SDL_PIXELFORMAT_ARGB8888)});
                    pg = pages.end() - 1;
                }
                j.from = pg->second;
            }
            jobs.push_back(j);
        }
        for (auto& j : jobs) {
            void* out = nullptr;
            int pitch = 0;
            j.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, j.key.dw, j.key.dh);
            if (j.tex && SDL_LockTexture(j.tex, nullptr, &out, &pitch) == 0)
                j.to = SDL_CreateRGBSurfaceWithFormatFrom(out, j.key.dw, j.key.dh, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
            work(j);
        }
        for (auto& [page, view] : pages) {
            SDL_FreeSurface(view);
            atlas_.unlockPixels(page);
        }
        for (auto& [view, tex] : sources) {
            SDL_FreeSurface(view);
            SDL_UnlockTexture(tex);
        }
        for (auto& j : jobs) {
            Kept s;
            if (j.to) {
                SDL_FreeSurface(j.to);
                SDL_UnlockTexture(j.tex);
            }
            if (j.ok) {
                s.copy.tex = j.tex;
                s.copy.solid = j.solid;
                s.copy.opaque = j.solid.w == j.key.dw && j.solid.h == j.key.dh;
                s.bytes = size_t(j.key.dw) * size_t(j.key.dh) * 4;
            } else if (j.tex) {
                SDL_DestroyTexture(j.tex);
            }
            lru_.push_front(j.key);
            s.lru = lru_.begin();
            s.frame = frame_;
            bytes_ += s.bytes;
            kept_[j.key] = s;
        }
    }
}

void Copies::draw(const ImageDraw& d, const Copy& s, bool solid) {
    if (d.page < 0) SDL_SetTextureColorMod(s.tex, 255, 255, 255);  // made in its colour
    else SDL_SetTextureColorMod(s.tex, d.color.r, d.color.g, d.color.b);
    SDL_SetTextureAlphaMod(s.tex, d.color.a);
    solid = (solid || s.opaque) && d.color.a == 255;
    SDL_SetTextureBlendMode(s.tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int W = d.dst.w, H = d.dst.h, sx = d.scrollX, sy = d.scrollY;
    if (sx == 0 && sy == 0) {
        SDL_RenderCopy(r_, s.tex, nullptr, &d.dst);
    } else {
        // The picture shifted by (sx, -sy) and wrapped: up to four copies.
        int xs[2][3] = {{0, W - sx, sx}, {W - sx, sx, 0}};  // screen from, width, art from
        int ys[2][3] = {{0, sy, H - sy}, {sy, H - sy, 0}};
        for (auto& x : xs)
            for (auto& y : ys) {
                if (x[1] <= 0 || y[1] <= 0) continue;
                SDL_Rect from{x[2], y[2], x[1], y[1]}, to{d.dst.x + x[0], d.dst.y + y[0], x[1], y[1]};
                SDL_RenderCopy(r_, s.tex, &from, &to);
            }
    }
}

Copies::Map::iterator Copies::drop(Map::iterator it) {
    bytes_ -= it->second.bytes;
    if (it->second.copy.tex) SDL_DestroyTexture(it->second.copy.tex);
    lru_.erase(it->second.lru);
    return kept_.erase(it);
}

void Copies::endFrame(long viewPixels) {
    for (auto it = kept_.begin(); it != kept_.end();)
        it = it->first.turned() && it->second.frame != frame_ ? drop(it) : std::next(it);
    // One screen of copies kept unused: enough for art that comes and goes
    // (a blink, a button's states). More bought no CPU on the real scenes and
    // cost up to 27 MB (bench/README.md).
    size_t budget = size_t(viewPixels) * 4;
    while (bytes_ > budget && !lru_.empty()) {
        auto it = kept_.find(lru_.back());
        if (it->second.frame == frame_) break;  // the oldest is still on screen
        drop(it);
    }
}

}  // namespace th::sdl
