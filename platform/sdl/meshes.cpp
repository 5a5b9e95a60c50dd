#include "meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "regions.h"

namespace th::sdl {

void MeshList::clear() {
    meshes_.clear();
    verts_.clear();
    indices_.clear();
}

void MeshList::begin(SDL_Texture* tex, uint64_t texId) {
    Mesh m;
    m.tex = tex;
    m.texId = texId;
    m.firstVert = int(verts_.size());
    m.firstIndex = int(indices_.size());
    meshes_.push_back(m);
}

void MeshList::add(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    begin(tex, texId);
    Mesh& m = meshes_.back();
    m.verts = nv;
    m.indices = ni;
    for (int i = 0; i < ni; ++i) indices_.push_back(m.firstVert + idx[i]);
    verts_.insert(verts_.end(), v, v + nv);
}

void MeshList::quad(const render::Viewport& v, const Affine& m, float x0, float y0, float x1, float y1, float u0,
                    float vt, float u1, float vb, SDL_Color c) {
    Mesh& d = meshes_.back();
    auto screen = [&](Vec2 local) {
        Vec2 p = v.toScreen(m.apply(local));
        return SDL_FPoint{p.x, p.y};
    };
    SDL_FPoint p[4] = {screen({x0, y0}), screen({x1, y0}), screen({x1, y1}), screen({x0, y1})};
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
        if (nx > 1 || ny > 1) SDL_QueryTexture(d.tex, nullptr, nullptr, &texW, &texH);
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

SDL_Rect MeshList::bounds(size_t i, const SDL_Rect& clip) const {
    const Mesh& d = meshes_[i];
    if (d.verts == 0 || d.indices == 0) return {0, 0, 0, 0};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int k = 0; k < d.verts; ++k) {
        const SDL_FPoint& p = verts_[size_t(d.firstVert + k)].position;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    x0 = std::max(x0, -1e6f), y0 = std::max(y0, -1e6f), x1 = std::min(x1, 1e6f), y1 = std::min(y1, 1e6f);
    SDL_Rect b{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, 0, 0};
    b.w = int(std::ceil(x1)) + 1 - b.x;
    b.h = int(std::ceil(y1)) + 1 - b.y;
    return clipTo(b, clip);
}

uint64_t MeshList::hash(size_t i, uint64_t h) const {
    const Mesh& d = meshes_[i];
    h = mixHash(h, verts_.data() + d.firstVert, sizeof(SDL_Vertex) * size_t(d.verts));
    for (int k = 0; k < d.indices; ++k) h = mixHash(h, index(i, k));
    return h;
}

// A single upright quad split along its top-left to bottom-right diagonal,
// flat or with a whole texture of its own size on whole pixels.
bool MeshList::copiedWhole(size_t i) const {
    const Mesh& d = meshes_[i];
    if (d.verts != 4 || d.indices != 6) return false;
    const SDL_Vertex* v = verts_.data() + d.firstVert;
    int tl = 0, br = 0;
    for (int k = 1; k < 4; ++k) {
        if (v[k].position.x + v[k].position.y < v[tl].position.x + v[tl].position.y) tl = k;
        if (v[k].position.x + v[k].position.y > v[br].position.x + v[br].position.y) br = k;
    }
    const SDL_FPoint &a = v[tl].position, &b = v[br].position;
    for (int k = 0; k < 4; ++k) {
        const SDL_FPoint& p = v[k].position;
        if ((p.x != a.x && p.x != b.x) || (p.y != a.y && p.y != b.y) || std::memcmp(&v[k].color, &v[0].color, 4) != 0)
            return false;
    }
    if (!(a.x < b.x && a.y < b.y)) return false;
    for (int t = 0; t < 2; ++t) {  // both triangles hold the diagonal
        auto has = [&](int k) { return index(i, 3 * t) == k || index(i, 3 * t + 1) == k || index(i, 3 * t + 2) == k; };
        if (!has(tl) || !has(br)) return false;
    }
    if (d.texId == 0) return true;  // flat
    if (isPage(d.texId)) return false;  // atlas art: a part of its page, scaled
    int tw = 0, th = 0;
    if (SDL_QueryTexture(d.tex, nullptr, nullptr, &tw, &th) != 0) return false;
    return a.x == std::floor(a.x) && a.y == std::floor(a.y) && b.x - a.x == float(tw) && b.y - a.y == float(th) &&
           v[tl].tex_coord.x == 0 && v[tl].tex_coord.y == 0 && v[br].tex_coord.x == 1 && v[br].tex_coord.y == 1;
}

// In as few calls as the textures allow: neighbours on one texture whose
// indices follow on are one call.
void MeshList::draw(SDL_Renderer* r, Atlas& atlas, size_t from, size_t to) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (size_t i = from; i < to;) {
        size_t j = i + 1;
        while (j < to && meshes_[j].texId == meshes_[i].texId &&
               meshes_[j].firstIndex == meshes_[j - 1].firstIndex + meshes_[j - 1].indices)
            ++j;
        int n = meshes_[j - 1].firstIndex + meshes_[j - 1].indices - meshes_[i].firstIndex;
        SDL_Texture* tex = meshes_[i].tex;
        if (!tex && isPage(meshes_[i].texId) && !(tex = atlas.texture(r, int(meshes_[i].texId) - 1))) n = 0;
        if (n > 0) {
            // SDL looks at every vertex it is given: hand it this batch's only.
            int v0 = meshes_[i].firstVert, nv = meshes_[j - 1].firstVert + meshes_[j - 1].verts - v0;
            batch_.resize(size_t(n));
            for (int k = 0; k < n; ++k) batch_[size_t(k)] = indices_[size_t(meshes_[i].firstIndex + k)] - v0;
            SDL_RenderGeometry(r, tex, verts_.data() + v0, nv, batch_.data(), n);
        }
        i = j;
    }
}

}  // namespace th::sdl
