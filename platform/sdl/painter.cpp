#include "painter.h"

#include <algorithm>
#include <cmath>

#include "../engine_internal.h"

namespace th::sdl {

namespace {

SDL_Color toColor(const Color& c) {
    auto b = [](float f) { return Uint8(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

SDL_FPoint pt(Vec2 p) { return {p.x, p.y}; }

}  // namespace

void Painter::warnOnce(Engine& e, const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) e.log().warn(text);
}

void Painter::flush() {
    if (!indices_.empty()) {
        SDL_RenderGeometry(r_, batchTex_, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
        ++batches_;
    }
    verts_.clear();
    indices_.clear();
}

namespace {
constexpr int kMaxPieces = 16;  // a quad of 15,000 px on a side
}  // namespace

void Painter::quad(SDL_Texture* tex, const Affine& m, const Viewport& v, float x0, float y0, float x1, float y1,
                   float u0, float vt, float u1, float vb, SDL_Color c) {
    if (tex != batchTex_) {
        flush();
        batchTex_ = tex;
    }
    SDL_FPoint p[4] = {pt(v.toScreen(m.apply({x0, y0}))), pt(v.toScreen(m.apply({x1, y0}))),
                       pt(v.toScreen(m.apply({x1, y1}))), pt(v.toScreen(m.apply({x0, y1})))};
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
            auto corner = [&](int cx, int cy) {
                return SDL_Vertex{at(p, px[cx], py[cy]), c, at(t, tx[cx], ty[cy])};
            };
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
        }
    ++quads_;
}

void Painter::artQuad(int page, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt,
                      float u1, float vb, Color c) {
    SDL_Texture* tex = atlas_.texture(r_, page);
    if (!tex) return warnOnce(*engine_, "page:" + std::to_string(page), atlas_.lastError());
    quad(tex, m, *view_, x0, y0, x1, y1, u0, vt, u1, vb, toColor(c));
}

bool Painter::label(const std::string& s, int px, float k, const Affine& world, Color c) {
    bool tooLarge = false;
    const TextCache::Entry* t = text_.get(s, px, false, &tooLarge);
    if (!t) return !tooLarge;
    float hw = float(t->w) * k / 2, hh = float(t->h) * k / 2;
    quad(t->tex, world, *view_, -hw, -hh, hw, hh, 0, 0, 1, 1, toColor(c));
    return true;
}

void Painter::drawScene(Engine& e, const Viewport& v) {
    batches_ = quads_ = 0;
    batchTex_ = nullptr;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_Color bg = toColor(e.backdrop());
    SDL_Rect clip{v.x, v.y, v.w, v.h};
    if (v.x > 0 || v.y > 0) {
        SDL_SetRenderDrawColor(r_, 28, 26, 40, 255);  // the bars beside a letterboxed view
        SDL_RenderClear(r_);
        SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(r_, &clip);
        SDL_RenderSetClipRect(r_, &clip);
    } else {
        SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(r_);
    }

    engine_ = &e;
    view_ = &v;
    scene_.draw(e, atlas_, v, *this);
    flush();
    batchTex_ = nullptr;
    SDL_RenderSetClipRect(r_, nullptr);
}

void Painter::drawDebug(Engine& e, const Viewport& v) {
    flush();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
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
            for (int k = 0; k < 5; ++k) pts[k] = pt(v.toScreen(world.apply(corners[k % 4])));
            if (c.trigger) SDL_SetRenderDrawColor(r_, 255, 160, 0, 255);
            else SDL_SetRenderDrawColor(r_, 255, 0, 200, 255);
            SDL_RenderDrawLinesF(r_, pts, 5);
        }
        if (!d.sprite && !d.label && !d.collider && !d.particles) continue;
        int order = d.sprite ? d.sprite->order : d.label ? d.label->order : d.particles ? d.particles->order : 0;
        SDL_FPoint p = pt(v.toScreen({world.tx, world.ty}));
        std::string tag = d.name + " [" + std::to_string(order) + "]";
        text(tag, p.x + 1, p.y + 1, 14, render::Rgba8{0, 0, 0, 200});
        text(tag, p.x, p.y, 14, render::Rgba8{255, 255, 255, 255});
    }
}

void Painter::fillRect(const render::RectF& rc, render::Rgba8 c) {
    flush();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_FRect r{rc.x, rc.y, rc.w, rc.h};
    SDL_RenderFillRectF(r_, &r);
}

void Painter::fillRoundRect(const render::RectF& rc, float radius, render::Rgba8 rgba) {
    SDL_Color c{rgba.r, rgba.g, rgba.b, rgba.a};
    flush();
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
    SDL_RenderGeometry(r_, nullptr, vs.data(), int(vs.size()), idx.data(), int(idx.size()));
}

float Painter::text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold) {
    flush();
    const TextCache::Entry* t = text_.get(s, px, bold);
    if (!t) return 0;
    SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->tex, c.a);
    SDL_FRect dst{cx - float(t->w) / 2, cy - float(t->h) / 2, float(t->w), float(t->h)};
    SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
    SDL_SetTextureColorMod(t->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->tex, 255);
    return float(t->w);
}

void Painter::endFrame() { text_.endFrame(); }

}  // namespace th::sdl
