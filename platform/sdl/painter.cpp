#include "painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb/stb_image_write.h>

#include "../engine_internal.h"
#include "pixels.h"
#include "regions.h"

namespace th::sdl {

namespace {

SDL_Color toColor(const Color& c) {
    auto b = [](float f) { return Uint8(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

uint64_t mix(uint64_t h, const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;  // FNV-1a
    return h;
}
template <class T>
uint64_t mix(uint64_t h, const T& v) {
    return mix(h, &v, sizeof v);
}

}  // namespace

Viewport fitViewport(int w, int h) {
    Viewport v;
    static_cast<render::Viewport&>(v) = render::fitViewport(w, h);
    return v;
}

size_t Painter::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = mix(14695981039346656037ull, k.tex);
    for (int v : {k.x, k.y, k.w, k.h, k.dw, k.dh, k.orient}) h = mix(h, v);
    return size_t(mix(mix(h, k.tint), k.turn));
}

Painter::Painter(SDL_Renderer* r, Atlas& atlas, TextCache& text) : r_(r), atlas_(atlas), text_(text) {
    SDL_RendererInfo info{};
    software_ = softwareRenderer_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software_) text_.keepSurfaces = true;  // labels are copied from their pixels
}

Painter::~Painter() {
    for (auto& [k, s] : scaled_) SDL_DestroyTexture(s.tex);
    if (dump_) std::fclose(dump_);
}

void Painter::warnOnce(Engine& e, const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) e.log().warn(text);
}

void Painter::mesh(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    Draw d;
    d.tex = tex;
    d.texId = texId;
    d.firstVert = int(verts_.size());
    d.firstIndex = int(indices_.size());
    d.verts = nv;
    d.indices = ni;
    for (int i = 0; i < ni; ++i) indices_.push_back(d.firstVert + idx[i]);
    verts_.insert(verts_.end(), v, v + nv);
    draws_.push_back(d);
    seal(draws_.back());
}

// Bounds and identity of a finished draw (only the software path compares frames).
void Painter::seal(Draw& d) {
    if (!software_) return;
    uint64_t h = mix(14695981039346656037ull, d.texId);
    if (!d.image) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = 0; i < d.verts; ++i) {
            const SDL_FPoint& p = verts_[size_t(d.firstVert + i)].position;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (d.verts == 0 || d.indices == 0) d.bounds = {0, 0, 0, 0};
        else {
            // One pixel of margin: SDL rounds the corners its own way.
            x0 = std::max(x0, -1e6f), y0 = std::max(y0, -1e6f), x1 = std::min(x1, 1e6f), y1 = std::min(y1, 1e6f);
            SDL_Rect b{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, 0, 0};
            b.w = int(std::ceil(x1)) + 1 - b.x;
            b.h = int(std::ceil(y1)) + 1 - b.y;
            d.bounds = clipTo(b, {vp_.x, vp_.y, vp_.w, vp_.h});
        }
    }
    d.exact = d.image || copiedWhole(d);
    if (d.image) {
        d.bounds = clipTo(d.dst, {vp_.x, vp_.y, vp_.w, vp_.h});
        h = mix(h, d.page);
        h = mix(h, d.src);
        h = mix(h, d.dst);
        h = mix(h, d.orient);
        h = mix(h, d.scrollX);
        h = mix(h, d.scrollY);
        h = mix(h, d.color);
        h = mix(h, d.turn);
    } else {
        h = mix(h, verts_.data() + d.firstVert, sizeof(SDL_Vertex) * size_t(d.verts));
        for (int i = 0; i < d.indices; ++i) h = mix(h, indices_[size_t(d.firstIndex + i)] - d.firstVert);
    }
    d.hash = h;
}

// A mesh SDL takes as one rectangle and fills, or copies unscaled: a single
// upright quad split along its top-left to bottom-right diagonal, flat or
// with a whole texture of its own size on whole pixels.
bool Painter::copiedWhole(const Draw& d) const {
    if (d.verts != 4 || d.indices != 6) return false;
    const SDL_Vertex* v = verts_.data() + d.firstVert;
    int tl = 0, br = 0;
    for (int i = 1; i < 4; ++i) {
        if (v[i].position.x + v[i].position.y < v[tl].position.x + v[tl].position.y) tl = i;
        if (v[i].position.x + v[i].position.y > v[br].position.x + v[br].position.y) br = i;
    }
    const SDL_FPoint &a = v[tl].position, &b = v[br].position;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = v[i].position;
        if ((p.x != a.x && p.x != b.x) || (p.y != a.y && p.y != b.y) || std::memcmp(&v[i].color, &v[0].color, 4) != 0)
            return false;
    }
    if (!(a.x < b.x && a.y < b.y)) return false;
    for (int t = 0; t < 2; ++t) {  // both triangles hold the diagonal
        const int* tri = indices_.data() + d.firstIndex + 3 * t;
        auto has = [&](int k) { return tri[0] - d.firstVert == k || tri[1] - d.firstVert == k || tri[2] - d.firstVert == k; };
        if (!has(tl) || !has(br)) return false;
    }
    if (d.texId == 0) return true;  // flat
    if (isPage(d.texId)) return false;  // atlas art: a part of its page, scaled
    int tw = 0, th = 0;
    if (SDL_QueryTexture(d.tex, nullptr, nullptr, &tw, &th) != 0) return false;
    return a.x == std::floor(a.x) && a.y == std::floor(a.y) && b.x - a.x == float(tw) && b.y - a.y == float(th) &&
           v[tl].tex_coord.x == 0 && v[tl].tex_coord.y == 0 && v[br].tex_coord.x == 1 && v[br].tex_coord.y == 1;
}

void Painter::quad(SDL_Texture* tex, uint64_t texId, const Affine& m, float x0, float y0, float x1, float y1, float u0,
                   float vt, float u1, float vb, SDL_Color c, bool join) {
    const Viewport& v = vp_;
    if (!join || draws_.empty()) {
        Draw d;
        d.tex = tex;
        d.texId = texId;
        d.color = c;
        d.firstVert = int(verts_.size());
        d.firstIndex = int(indices_.size());
        draws_.push_back(d);
    }
    Draw& d = draws_.back();
    SDL_FPoint p[4] = {v.toScreen(m.apply({x0, y0})), v.toScreen(m.apply({x1, y0})), v.toScreen(m.apply({x1, y1})),
                       v.toScreen(m.apply({x0, y1}))};
    SDL_FPoint t[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
    // An upright quad is clipped here, not by SDL: its software renderer turns
    // such quads into scaled blits, which go wrong when clipped at the edge.
    bool upright = (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x);
    if (upright) {
        float left = std::min(p[0].x, p[1].x), right = std::max(p[0].x, p[1].x);
        float top = std::min(p[0].y, p[3].y), bottom = std::max(p[0].y, p[3].y);
        float cl = float(v.x), cr = float(v.x + v.w), ct = float(v.y), cb = float(v.y + v.h);
        if (right <= cl || left >= cr || bottom <= ct || top >= cb || right - left <= 0 || bottom - top <= 0) return;
        if (left < cl || right > cr || top < ct || bottom > cb) {
            const SDL_FPoint t0[4] = {t[0], t[1], t[2], t[3]};
            for (int k = 0; k < 4; ++k) {
                float nx = std::clamp(p[k].x, cl, cr), ny = std::clamp(p[k].y, ct, cb);
                // Texture coordinates follow the corner along each edge.
                int kx = k ^ 1, ky = 3 - k;  // the corner across in x, and in y
                float fx = (nx - p[k].x) / (p[kx].x - p[k].x), fy = (ny - p[k].y) / (p[ky].y - p[k].y);
                t[k] = {t0[k].x + (t0[kx].x - t0[k].x) * fx, t0[k].y + (t0[ky].y - t0[k].y) * fy};
            }
            for (int k = 0; k < 4; ++k) p[k] = {std::clamp(p[k].x, cl, cr), std::clamp(p[k].y, ct, cb)};
        }
    }
    // SDL's software scaled blit also goes wrong for a destination wider than
    // about 1100 px, so big upright quads are drawn in pieces.
    constexpr float kMaxBlit = 960;
    constexpr int kMaxPieces = 16;  // a quad of 15,000 px on a side
    int nx = 1, ny = 1;
    // Where the pieces meet, as fractions of the quad: on screen and in the
    // texture. The blit takes whole pixels and whole texels, cutting each
    // value down on its own, so an upright quad's edges and cuts are put on
    // whole pixels and each cut on a whole texel: pieces (and sprites that
    // share an edge) then meet with no gap and no step.
    float px[kMaxPieces + 1] = {0, 1}, tx[kMaxPieces + 1] = {0, 1}, py[kMaxPieces + 1] = {0, 1}, ty[kMaxPieces + 1] = {0, 1};
    if (upright) {
        for (SDL_FPoint& q : p) q = {std::round(q.x), std::round(q.y)};
        nx = std::clamp(int(std::ceil(std::abs(p[1].x - p[0].x) / kMaxBlit)), 1, kMaxPieces);
        ny = std::clamp(int(std::ceil(std::abs(p[3].y - p[0].y) / kMaxBlit)), 1, kMaxPieces);
        int texW = 1, texH = 1;
        if (nx > 1 || ny > 1) SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        auto cuts = [](int n, float s0, float s1, float t0, float t1, int texels, float* pos, float* texf) {
            pos[n] = texf[n] = 1;
            for (int i = 1; i < n; ++i) {
                float f = float(i) / float(n);
                float texel = std::round((t0 + (t1 - t0) * f) * float(texels));
                // A quarter texel in, so that cutting down lands on this texel.
                if (t1 != t0) f = std::clamp(((texel + 0.25f) / float(texels) - t0) / (t1 - t0), 0.0f, 1.0f);
                texf[i] = f;
                pos[i] = s1 != s0 ? (std::round(s0 + (s1 - s0) * f) - s0) / (s1 - s0) : f;
            }
        };
        cuts(nx, p[0].x, p[1].x, t[0].x, t[1].x, texW, px, tx);
        cuts(ny, p[0].y, p[3].y, t[0].y, t[3].y, texH, py, ty);
    }
    auto lerp = [](SDL_FPoint a, SDL_FPoint b, float f) { return SDL_FPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; };
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            // Corners of the piece: bilinear in the quad (exact for an upright one).
            auto at = [&](const SDL_FPoint* q, float fx, float fy) {
                return lerp(lerp(q[0], q[1], fx), lerp(q[3], q[2], fx), fy);
            };
            auto corner = [&](int cx, int cy) { return SDL_Vertex{at(p, px[cx], py[cy]), c, at(t, tx[cx], ty[cy])}; };
            int base = int(verts_.size());
            verts_.push_back(corner(ix, iy));
            verts_.push_back(corner(ix + 1, iy));
            verts_.push_back(corner(ix + 1, iy + 1));
            verts_.push_back(corner(ix, iy + 1));
            // The two triangles share the top-left to bottom-right diagonal on
            // screen: only then does the software renderer see a rectangle and
            // blit it, instead of rasterising two triangles.
            const SDL_FPoint& a = verts_[size_t(base)].position;
            const SDL_FPoint& b = verts_[size_t(base) + 2].position;
            bool diag02 = (a.x - b.x) * (a.y - b.y) > 0;
            // A quad turned a quarter is a rectangle on screen too, but the
            // blit cannot turn its texture: keep it off the blit path.
            if (!upright) diag02 = !diag02;
            if (diag02)
                for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
            else
                for (int k : {1, 2, 3, 1, 3, 0}) indices_.push_back(base + k);
            d.verts += 4;
            d.indices += 6;
        }
}

// Upright art (turned by quarters or mirrored at most) is an image draw: on
// the software renderer it is copied from art scaled to exactly its size on
// screen. `fx`, `fy`: a scrolled material's texture offset.
bool Painter::asImage(Draw& d, const SDL_FPoint* p, const SDL_FPoint* t, int page, SDL_Rect src, float fx, float fy) {
    if (!software_) return false;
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
    if (!level && !turned) return fx == 0 && fy == 0 && asTurnedImage(d, p[tl], p[tr], p[bl], page, src);
    float left = std::min({p[0].x, p[1].x, p[2].x}), right = std::max({p[0].x, p[1].x, p[2].x});
    float top = std::min({p[0].y, p[1].y, p[2].y}), bottom = std::max({p[0].y, p[1].y, p[2].y});
    if (!(right - left < 16384 && bottom - top < 16384)) return false;
    SDL_Rect dst{int(std::lround(left)), int(std::lround(top)), 0, 0};
    dst.w = int(std::lround(right)) - dst.x;
    dst.h = int(std::lround(bottom)) - dst.y;
    if (dst.w < 1 || dst.h < 1 || src.w < 1 || src.h < 1) return false;
    // Art far larger than the view is left to SDL rather than kept scaled.
    if (double(dst.w) * dst.h > 4.0 * vp_.w * vp_.h) return false;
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

// Art turned by any other angle, or sheared: the box it lands in on screen,
// and where its corners are in that box.
bool Painter::asTurnedImage(Draw& d, SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint bl, int page, SDL_Rect src) {
    SDL_FPoint br{tr.x + bl.x - tl.x, tr.y + bl.y - tl.y};
    float left = std::min({tl.x, tr.x, bl.x, br.x}), right = std::max({tl.x, tr.x, bl.x, br.x});
    float top = std::min({tl.y, tr.y, bl.y, br.y}), bottom = std::max({tl.y, tr.y, bl.y, br.y});
    if (!(right - left < 4096 && bottom - top < 4096) || src.w < 1 || src.h < 1) return false;
    SDL_Rect dst{int(std::floor(left)), int(std::floor(top)), 0, 0};
    dst.w = int(std::ceil(right)) - dst.x;
    dst.h = int(std::ceil(bottom)) - dst.y;
    float ex = tr.x - tl.x, ey = tr.y - tl.y, fx = bl.x - tl.x, fy = bl.y - tl.y;
    if (dst.w < 1 || dst.h < 1 || !(std::abs(ex * fy - ey * fx) >= 1)) return false;  // (almost) no area
    if (double(dst.w) * dst.h > 4.0 * vp_.w * vp_.h) return false;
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

void Painter::addSprite(Engine& e, const ObjectData& d, const Affine& world) {
    render::SpriteArt sa;
    const std::string* missing;
    if (!render::spriteArt(e, d, atlas_.index(), sa, &missing)) {
        if (missing) warnOnce(e, "art:" + *missing, "no cooked art '" + *missing + "' (object '" + d.name + "')");
        return;
    }
    const AtlasSprite* a = sa.art;
    SDL_Texture* tex = nullptr;
    if (!pageTexture(a->page, tex)) return warnOnce(e, "page:" + std::to_string(a->page), atlas_.lastError());
    uint64_t texId = uint64_t(a->page) + 1;
    Vec2 size = sa.size;
    float U0 = sa.U0, U1 = sa.U1, VT = sa.VT, VB = sa.VB, left = sa.left, bottom = sa.bottom, fx = sa.fx, fy = sa.fy;
    SDL_Color c = toColor(d.sprite ? d.sprite->color : Sprite{}.color);
    size_t at = draws_.size();
    bool first = true;
    render::forEachArtPiece(left, bottom, size, U0, VT, U1, VB, fx, fy, [&](const render::ArtPiece& q) {
        // The pieces of a scrolled material are one draw.
        quad(tex, texId, world, q.x0, q.y0, q.x1, q.y1, q.u0, q.vt, q.u1, q.vb, c, !first);
        first = false;
    });
    if (draws_.size() == at) return;  // wholly outside the view
    Draw& dr = draws_.back();
    Viewport& v = vp_;
    float right = left + size.x, top = bottom + size.y;
    SDL_FPoint p[4] = {v.toScreen(world.apply({left, bottom})), v.toScreen(world.apply({right, bottom})),
                       v.toScreen(world.apply({right, top})), v.toScreen(world.apply({left, top}))};
    SDL_FPoint t[4] = {{U0, VB}, {U1, VB}, {U1, VT}, {U0, VT}};
    asImage(dr, p, t, a->page, SDL_Rect{a->x, a->y, a->w, a->h}, fx, fy);
    seal(dr);
}

void Painter::addLabel(Engine& e, const ObjectData& d, const Affine& world) {
    const Label& l = *d.label;
    if (l.color.a <= 0 || l.size <= 0) return;
    float scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    int px = render::labelPixels(l.size * vp_.pxPerUnit() * scale);
    // A label parked well outside the view (a dialog waiting off screen) is
    // not drawn at all, so its text is not made: a first frame need not pay
    // for it. Measured text is cheap; the margin leaves SDL's rounding alone.
    if (long tw = 0, th = 0; text_.extent(l.text, px, false, tw, th)) {
        float k = l.size / float(px), hw = float(tw) * k, hh = float(th) * k;  // twice the half sizes
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vec2 c : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) {
            SDL_FPoint q = vp_.toScreen(world.apply(c));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        constexpr float kMargin = 4;
        if (x1 < float(vp_.x) - kMargin || y1 < float(vp_.y) - kMargin || x0 > float(vp_.x + vp_.w) + kMargin ||
            y0 > float(vp_.y + vp_.h) + kMargin)
            return;
    }
    bool tooLarge = false;
    const TextCache::Entry* t = text_.get(l.text, px, false, &tooLarge);
    if (tooLarge)
        warnOnce(e, "label:" + d.name,
                 "scene '" + e.sceneName() + "': the label on '" + shownName(d.name) + "' is too large to draw (" +
                     std::to_string(l.text.size()) + " bytes at " + std::to_string(px) + " px)");
    if (!t) return;
    float k = l.size / float(px);  // local units per texture pixel; the transform adds the scale
    float hw = float(t->w) * k / 2, hh = float(t->h) * k / 2;
    size_t at = draws_.size();
    quad(t->tex, t->id << 8 | 0xff, world, -hw, -hh, hw, hh, 0, 0, 1, 1, toColor(l.color));
    if (draws_.size() == at) return;
    Draw& dr = draws_.back();
    if (t->surf) {
        SDL_FPoint p[4] = {vp_.toScreen(world.apply({-hw, -hh})), vp_.toScreen(world.apply({hw, -hh})),
                           vp_.toScreen(world.apply({hw, hh})), vp_.toScreen(world.apply({-hw, hh}))};
        SDL_FPoint tc[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (asImage(dr, p, tc, -1, {0, 0, t->w, t->h}, 0, 0)) dr.text = t->surf;
    }
    seal(dr);
    if (dump_) dumpText(*t);
}

void Painter::addParticles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world) {
    missing_.clear();
    for (auto& q : particles_.of(e, index, d, world, atlas_.index(), missing_)) {
        SDL_Texture* tex = nullptr;
        if (!pageTexture(q.page, tex)) continue;
        size_t at = draws_.size();
        quad(tex, uint64_t(q.page) + 1, q.m, q.piece.x0, q.piece.y0, q.piece.x1, q.piece.y1, q.piece.u0, q.piece.vt,
             q.piece.u1, q.piece.vb, toColor(q.color));
        if (draws_.size() != at) seal(draws_.back());
    }
    for (auto& art : missing_) warnOnce(e, "art:" + art, "no cooked particle art '" + art + "'");
}

void Painter::drawScene(Engine& e, const Viewport& v) {
    draws_.clear();
    verts_.clear();
    indices_.clear();
    haveScene_ = true;
    view_ = vp_ = v;
    backdrop_ = toColor(e.backdrop());
    render::collectDrawItems(e, items_);
    for (auto& it : items_) {
        if (it.kind == render::DrawItem::Fade) {
            fillRect(SDL_FRect{float(v.x), float(v.y), float(v.w), float(v.h)}, toColor(render::fadeColor(e)));
            continue;
        }
        const ObjectData& d = *e.core().handle(it.index).data();
        if (it.kind == render::DrawItem::Sprite) addSprite(e, d, it.world);
        else if (it.kind == render::DrawItem::Label) addLabel(e, d, it.world);
        else addParticles(e, it.index, d, it.world);
    }
    particles_.endFrame();
}

void Painter::fillRect(const SDL_FRect& rc, SDL_Color c) {
    SDL_Vertex v[4] = {{{rc.x, rc.y}, c, {0, 0}},
                       {{rc.x + rc.w, rc.y}, c, {0, 0}},
                       {{rc.x + rc.w, rc.y + rc.h}, c, {0, 0}},
                       {{rc.x, rc.y + rc.h}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    mesh(nullptr, 0, v, 4, idx, 6);
}

void Painter::fillRoundRect(const SDL_FRect& rc, float radius, SDL_Color c) {
    radius = std::min({radius, rc.w / 2, rc.h / 2});
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    vs.push_back({{rc.x + rc.w / 2, rc.y + rc.h / 2}, c, {0, 0}});
    const SDL_FPoint centres[4] = {{rc.x + rc.w - radius, rc.y + radius},
                                   {rc.x + radius, rc.y + radius},
                                   {rc.x + radius, rc.y + rc.h - radius},
                                   {rc.x + rc.w - radius, rc.y + rc.h - radius}};
    constexpr int kSteps = 8;
    for (int q = 0; q < 4; ++q)
        for (int s = 0; s <= kSteps; ++s) {
            float a = (float(q) * 90 + float(s) * 90 / kSteps) * 3.14159265f / 180;
            vs.push_back({{centres[q].x + radius * std::cos(a), centres[q].y - radius * std::sin(a)}, c, {0, 0}});
        }
    int n = int(vs.size()) - 1;
    for (int i = 0; i < n; ++i) {
        idx.push_back(0);
        idx.push_back(1 + i);
        idx.push_back(1 + (i + 1) % n);
    }
    mesh(nullptr, 0, vs.data(), int(vs.size()), idx.data(), int(idx.size()));
}

float Painter::text(const std::string& s, float cx, float cy, int px, SDL_Color c, bool bold) {
    const TextCache::Entry* t = text_.get(s, px, bold);
    if (!t) return 0;
    // On whole pixels: the text is then copied as it was rendered, never scaled.
    float x0 = std::round(cx - float(t->w) / 2), y0 = std::round(cy - float(t->h) / 2);
    float x1 = x0 + float(t->w), y1 = y0 + float(t->h);
    SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    mesh(t->tex, t->id << 8 | 0xff, v, 4, idx, 6);
    if (dump_) dumpText(*t);
    return float(t->w);
}

// On the software renderer a page's texture is made only when SDL draws from
// it (`tex` stays null until then); its upright art is scaled from the pixels.
bool Painter::pageTexture(int page, SDL_Texture*& tex) {
    if (software_) return atlas_.decoded(page);
    return (tex = atlas_.texture(r_, page)) != nullptr;
}

// Meshes of draws [from, to) in as few calls as their textures allow.
void Painter::drawMeshes(size_t from, size_t to) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    for (size_t i = from; i < to;) {
        size_t j = i + 1;
        while (j < to && draws_[j].texId == draws_[i].texId && draws_[j].firstIndex == draws_[j - 1].firstIndex + draws_[j - 1].indices)
            ++j;
        int n = draws_[j - 1].firstIndex + draws_[j - 1].indices - draws_[i].firstIndex;
        SDL_Texture* tex = draws_[i].tex;
        if (!tex && isPage(draws_[i].texId) && !(tex = atlas_.texture(r_, int(draws_[i].texId) - 1))) n = 0;
        if (n > 0) {
            // SDL looks at every vertex it is given: hand it this batch's only.
            int v0 = draws_[i].firstVert, nv = draws_[j - 1].firstVert + draws_[j - 1].verts - v0;
            batchIndices_.resize(size_t(n));
            for (int k = 0; k < n; ++k) batchIndices_[size_t(k)] = indices_[size_t(draws_[i].firstIndex + k)] - v0;
            SDL_RenderGeometry(r_, tex, verts_.data() + v0, nv, batchIndices_.data(), n);
        }
        i = j;
    }
}

// Labels are white text: their copies are made in their colour (a tinted copy
// costs a third of a tinted draw). Art keeps its tint for the draw.
uint32_t Painter::tintOf(const Draw& d) {
    SDL_Color c = d.page < 0 ? d.color : SDL_Color{255, 255, 255, 255};
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Turned art's upright copy at its size on screen, which it is turned from.
Painter::ScaledKey Painter::uprightKeyOf(const Draw& d) {
    int w = std::max(1, int(std::lround(std::hypot(d.turn[2], d.turn[3]))));
    int h = std::max(1, int(std::lround(std::hypot(d.turn[4], d.turn[5]))));
    return {d.texId, d.src.x, d.src.y, d.src.w, d.src.h, w, h, 0, tintOf(d), {}};
}

Painter::ScaledKey Painter::keyOf(const Draw& d) {
    ScaledKey k{d.texId, d.src.x, d.src.y, d.src.w, d.src.h, d.dst.w, d.dst.h, d.orient, tintOf(d), {}};
    std::copy(d.turn, d.turn + 6, k.turn);
    return k;
}

// The art of an image draw scaled (and turned) to its size on screen, as
// scaleMissing() left it; null when it could not be made.
const Painter::Scaled* Painter::scaled(const Draw& d) { return use(keyOf(d)); }

// The copy made for this key (marked as used this frame), or null.
const Painter::Scaled* Painter::use(const ScaledKey& k) {
    auto it = scaled_.find(k);
    if (it == scaled_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    it->second.frame = frame_;
    return it->second.tex ? &it->second : nullptr;
}

// Makes the copies of art the frame's image draws need and no copy has yet.
// Upright art is stretched from its page to its size on screen (and turned by
// quarters). Other turns are taken from the art's upright copy at that size,
// made first and kept like any other: a small picture stays in the cache as it
// is read across, where the page does not. (Worker threads for this were
// measured against none and bought nothing a goal needs: bench/README.md.)
void Painter::scaleMissing() {
    struct Job {
        ScaledKey key;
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
        for (auto& d : draws_) {
            if (!d.image || empty(d.bounds) || (turned && !d.turned)) continue;
            ScaledKey key = d.turned && !turned ? uprightKeyOf(d) : keyOf(d);
            if (scaled_.count(key) || std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == key; }))
                continue;
            Job j;
            j.key = key;
            if (turned) {
                ScaledKey upKey = uprightKeyOf(d);
                const Scaled* up = use(upKey);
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
            Scaled s;
            if (j.to) {
                SDL_FreeSurface(j.to);
                SDL_UnlockTexture(j.tex);
            }
            if (j.ok) {
                s.tex = j.tex;
                s.solid = j.solid;
                s.opaque = j.solid.w == j.key.dw && j.solid.h == j.key.dh;
                s.bytes = size_t(j.key.dw) * size_t(j.key.dh) * 4;
            } else if (j.tex) {
                SDL_DestroyTexture(j.tex);
            }
            lru_.push_front(j.key);
            s.lru = lru_.begin();
            s.frame = frame_;
            scaledBytes_ += s.bytes;
            scaled_[j.key] = s;
        }
    }
}

void Painter::drawImage(const Draw& d, const Scaled& s, bool solid) {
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

void Painter::finish() {
    if (dump_ && haveScene_) dumpFrame();
    regions_.clear();
    pixelsDrawn_ = 0;
    if (software_ && haveScene_) finishSoftware();
    else {
        if (haveScene_) {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_Rect clip{view_.x, view_.y, view_.w, view_.h};
            if (view_.x > 0 || view_.y > 0) {
                SDL_SetRenderDrawColor(r_, 28, 26, 40, 255);  // the bars beside a letterboxed view
                SDL_RenderClear(r_);
                SDL_SetRenderDrawColor(r_, backdrop_.r, backdrop_.g, backdrop_.b, 255);
                SDL_RenderFillRect(r_, &clip);
                SDL_RenderSetClipRect(r_, &clip);
            } else {
                SDL_SetRenderDrawColor(r_, backdrop_.r, backdrop_.g, backdrop_.b, 255);
                SDL_RenderClear(r_);
            }
        }
        drawMeshes(0, draws_.size());
        SDL_RenderSetClipRect(r_, nullptr);
        presentAll_ = true;
    }
    prev_.swap(draws_);
    prevView_ = view_;
    prevBackdrop_ = backdrop_;
    draws_.clear();
    verts_.clear();
    indices_.clear();
    haveScene_ = false;
    vp_ = view_;
}

void Painter::finishSoftware() {
    ++frame_;
    scaleMissing();
    // Art SDL would have to scale is drawn by SDL, as a mesh, and never clipped.
    for (auto& d : draws_)
        if (d.image && !scaled(d)) d.image = false, d.exact = copiedWhole(d);
    SDL_Rect view{view_.x, view_.y, view_.w, view_.h};
    int tw = 0, th = 0;
    SDL_GetRendererOutputSize(r_, &tw, &th);
    SDL_Rect target{0, 0, tw, th};
    bool whole = invalid_ || fullRedraw_ || !(view_ == prevView_) ||
                 std::memcmp(&backdrop_, &prevBackdrop_, sizeof backdrop_) != 0;
    std::vector<SDL_Rect>& rs = regions_;
    if (!whole) {
        // What differs from the previous list: draws that came or went, and of
        // those in both, the ones whose place in the order changed.
        std::unordered_multimap<uint64_t, size_t> before;
        before.reserve(prev_.size());
        for (size_t i = 0; i < prev_.size(); ++i) before.emplace(prev_[i].hash, i);
        std::vector<bool> kept(prev_.size(), false);
        long last = -1;
        for (auto& d : draws_) {
            long match = -1;
            auto [lo, hi] = before.equal_range(d.hash);
            for (auto it = lo; it != hi; ++it)
                if (!kept[it->second] && (match < 0 || long(it->second) < match)) match = long(it->second);
            if (match >= 0) kept[size_t(match)] = true;
            if (match < 0 || match < last) {
                if (!empty(d.bounds)) rs.push_back(d.bounds);
            } else {
                last = match;
            }
        }
        for (size_t i = 0; i < prev_.size(); ++i)
            if (!kept[i] && !empty(prev_[i].bounds)) rs.push_back(prev_[i].bounds);
        // A draw SDL scales is drawn again whole wherever any of it is.
        for (bool grew = true; grew;) {
            mergeOverlapping(rs);
            grew = false;
            for (auto& d : draws_) {
                if (d.exact || empty(d.bounds)) continue;
                for (auto& r : rs)
                    if (intersects(r, d.bounds) && !contains(r, d.bounds)) {
                        r = unite(r, d.bounds);
                        grew = true;
                    }
            }
        }
        long drawn = 0;
        for (auto& r : rs) drawn += area(r);
        whole = drawn > area(view) * 3 / 4;
    }
    if (whole) {
        rs.assign(1, target);
        invalid_ = false;
        presentAll_ = true;
        if (view_.x > 0 || view_.y > 0) {
            SDL_RenderSetClipRect(r_, nullptr);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r_, 28, 26, 40, 255);  // the bars beside a letterboxed view
            SDL_RenderClear(r_);
        }
    } else {
        presentAll_ = false;
    }
    for (auto& region : rs) {
        SDL_Rect r = clipTo(region, view);
        if (empty(r)) continue;
        pixelsDrawn_ += area(r);
        SDL_RenderSetClipRect(r_, &r);
        // Nothing under a solid part of a copy that covers the whole region shows.
        size_t from = 0;
        bool covered = false;
        if (!fullRedraw_)
            for (size_t i = draws_.size(); i-- > 0;) {
                const Draw& d = draws_[i];
                if (!d.image || d.color.a != 255 || d.scrollX != 0 || d.scrollY != 0) continue;
                const SDL_Rect& s = scaled(d)->solid;
                if (contains(clipTo({d.dst.x + s.x, d.dst.y + s.y, s.w, s.h}, d.bounds), r)) {
                    from = i;
                    covered = true;
                    break;
                }
            }
        if (!covered) {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r_, backdrop_.r, backdrop_.g, backdrop_.b, 255);
            SDL_RenderFillRect(r_, &r);
        }
        for (size_t i = from; i < draws_.size(); ++i) {
            const Draw& d = draws_[i];
            if (!intersects(d.bounds, r)) continue;
            if (d.image) drawImage(d, *scaled(d), covered && i == from);
            else drawMeshes(i, i + 1);
        }
    }
    SDL_RenderSetClipRect(r_, nullptr);
    // Copies not used this frame go once there is more than a few screens of
    // them; those of turned art at once (turning art needs new ones each frame).
    auto drop = [&](std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>::iterator it) {
        scaledBytes_ -= it->second.bytes;
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        lru_.erase(it->second.lru);
        return scaled_.erase(it);
    };
    for (auto it = scaled_.begin(); it != scaled_.end();)
        it = it->first.turned() && it->second.frame != frame_ ? drop(it) : std::next(it);
    size_t budget = std::max<size_t>(size_t(view.w) * size_t(view.h) * 4 * 6, 16u << 20);
    while (scaledBytes_ > budget && !lru_.empty()) {
        auto it = scaled_.find(lru_.back());
        if (it->second.frame == frame_) break;  // the oldest is still on screen
        drop(it);
    }
}

void Painter::present(SDL_Window* window) {
    if (presentAll_ || !window) {
        SDL_RenderPresent(r_);
        return;
    }
    SDL_RenderFlush(r_);
    if (!regions_.empty()) SDL_UpdateWindowSurfaceRects(window, regions_.data(), int(regions_.size()));
}

bool Painter::dumpTo(const std::string& path) {
    if (dump_) std::fclose(dump_);
    dump_ = std::fopen(path.c_str(), "w");
    auto slash = path.rfind('/');
    dumpDir_ = slash == std::string::npos ? "." : path.substr(0, slash);
    text_.keepSurfaces = true;
    return dump_ != nullptr;
}

void Painter::dumpText(const TextCache::Entry& t) {
    uint64_t id = t.id << 8 | 0xff;
    if (!t.surf || !dumpedTex_.insert(id).second) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(t.surf, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) return;
    std::string file = dumpDir_ + "/text-" + std::to_string(t.id) + ".png";
    stbi_write_png(file.c_str(), rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
    SDL_FreeSurface(rgba);
    std::fprintf(dump_, "tex %llu %s\n", static_cast<unsigned long long>(id), file.c_str());
}

// One frame of the list as plain meshes: what a program without any of the
// above would draw.
void Painter::dumpFrame() {
    for (auto& d : draws_)
        if (isPage(d.texId) && dumpedTex_.insert(d.texId).second)
            std::fprintf(dump_, "tex %llu %s\n", static_cast<unsigned long long>(d.texId),
                         atlas_.pagePath(int(d.texId) - 1).c_str());
    std::fprintf(dump_, "frame %d %d %d %d %d %d %d\n", view_.x, view_.y, view_.w, view_.h, backdrop_.r, backdrop_.g,
                 backdrop_.b);
    for (auto& d : draws_) {
        if (d.indices == 0) continue;
        std::fprintf(dump_, "m %llu %d %d\n", static_cast<unsigned long long>(d.texId), d.verts, d.indices);
        for (int i = 0; i < d.verts; ++i) {
            const SDL_Vertex& v = verts_[size_t(d.firstVert + i)];
            std::fprintf(dump_, "%.3f %.3f %d %d %d %d %.6f %.6f\n", double(v.position.x), double(v.position.y),
                         v.color.r, v.color.g, v.color.b, v.color.a, double(v.tex_coord.x), double(v.tex_coord.y));
        }
        for (int i = 0; i < d.indices; ++i)
            std::fprintf(dump_, "%d%c", indices_[size_t(d.firstIndex + i)] - d.firstVert, i + 1 == d.indices ? '\n' : ' ');
    }
    std::fprintf(dump_, "end\n");
}

void Painter::endFrame() { text_.endFrame(); }

void Painter::drawDebug(Engine& e, const Viewport& v) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    auto label = [&](const std::string& s, float cx, float cy, SDL_Color c) {
        const TextCache::Entry* t = text_.get(s, 14);
        if (!t) return;
        SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t->tex, c.a);
        SDL_FRect dst{cx - float(t->w) / 2, cy - float(t->h) / 2, float(t->w), float(t->h)};
        SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
        SDL_SetTextureColorMod(t->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(t->tex, 255);
    };
    for (Obj o : e.objects()) {
        if (!o.active()) continue;
        const ObjectData& d = *o.data();
        Affine world = o.worldAffine();
        if (d.collider) {
            const BoxCollider& c = *d.collider;
            Vec2 h = c.size * 0.5f;
            Vec2 corners[4] = {{c.offset.x - h.x, c.offset.y - h.y}, {c.offset.x + h.x, c.offset.y - h.y},
                               {c.offset.x + h.x, c.offset.y + h.y}, {c.offset.x - h.x, c.offset.y + h.y}};
            SDL_FPoint pts[5];
            for (int k = 0; k < 5; ++k) pts[k] = v.toScreen(world.apply(corners[k % 4]));
            if (c.trigger) SDL_SetRenderDrawColor(r_, 255, 160, 0, 255);
            else SDL_SetRenderDrawColor(r_, 255, 0, 200, 255);
            SDL_RenderDrawLinesF(r_, pts, 5);
        }
        if (!d.sprite && !d.label && !d.collider && !d.particles) continue;
        int order = d.sprite ? d.sprite->order : d.label ? d.label->order : d.particles ? d.particles->order : 0;
        SDL_FPoint p = v.toScreen({world.tx, world.ty});
        std::string tag = d.name + " [" + std::to_string(order) + "]";
        label(tag, p.x + 1, p.y + 1, {0, 0, 0, 200});
        label(tag, p.x, p.y, {255, 255, 255, 255});
    }
}

}  // namespace th::sdl
