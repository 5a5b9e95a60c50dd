/*
 * Turns one frame of the scene into two parallel lists, meshes and draws, then puts them on the
 * target. drawScene() empties both lists and fills them from the scene's items, the overlay
 * helpers append to them, and finish() draws them, so drawScene() has to come before the overlays
 * of its frame. Once its mesh is complete, a draw is sealed with the bounds and hash the software
 * path needs. There finish() compares these with the list kept from the last frame and redraws
 * just the rectangles that differ; otherwise it draws all the meshes over a fresh backdrop.
 * present() relies on the regions and the flag that finish() left behind.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../engine_internal.h"
#include "regions.h"

namespace th::sdl {

namespace {

// Clamping comes before the scaling so that a colour out of range saturates instead of wrapping in
// the Uint8: 1.2 gives 255 and -0.1 gives 0. Rounding is to nearest, so 0.5 becomes 127.5 and then
// 128.
SDL_Color toColor(const Color& c) {
    auto b = [](float f) { return Uint8(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

Viewport fitViewport(int w, int h) {
    Viewport v;
    // Only the base part is assigned. The derived struct adds a conversion and no fields, so this
    // fills the whole viewport.
    static_cast<render::Viewport&>(v) = render::fitViewport(w, h);
    return v;
}

Painter::Painter(SDL_Renderer* r, Atlas& atlas, TextCache& text) : r_(r), atlas_(atlas), text_(text), copies_(r, atlas) {
    SDL_RendererInfo info{};
    // softwareRenderer_ keeps what the renderer is, while software_ is the path in use, which
    // setPlain() can switch off and on again. If SDL cannot describe the renderer, both are false
    // and every frame is drawn as meshes.
    software_ = softwareRenderer_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software_) text_.keepSurfaces = true;  // labels are copied from their pixels
}

Painter::~Painter() = default;

void Painter::setSink(DrawSink* sink) {
    sink_ = sink;
    if (sink) text_.keepSurfaces = true;
}

// The key, not the message, decides what counts as a repeat, and keys are kept for the painter's
// lifetime. A sprite with missing art is met again every frame but logged once.
void Painter::warnOnce(Engine& e, const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) e.log().warn(text);
}

// Adds one entry to each list, which keeps draws_[i] beside meshes_[i]; everything later uses one
// index for both. The returned reference lasts only until the next draw is appended, since draws_
// may then move.
Painter::Draw& Painter::newDraw(SDL_Texture* tex, uint64_t texId, SDL_Color c) {
    meshes_.begin(tex, texId);
    Draw& d = draws_.emplace_back();
    d.image.texId = texId;
    d.image.color = c;
    return d;
}

// The mesh arrives complete, so it can be sealed here. Draws built with quad() are sealed by their
// callers, after the last piece is joined and any image is described.
void Painter::mesh(SDL_Texture* tex, uint64_t texId, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    meshes_.add(tex, texId, v, nv, idx, ni);
    Draw& d = draws_.emplace_back();
    d.image.texId = texId;
    seal(draws_.size() - 1);
}

void Painter::quad(SDL_Texture* tex, uint64_t texId, const Affine& m, float x0, float y0, float x1, float y1, float u0,
                   float vt, float u1, float vb, SDL_Color c, bool join) {
    // The draw is made before its quad is added, so the two lists stay level even if the quad adds
    // no vertices.
    if (!join || draws_.empty()) newDraw(tex, texId, c);
    meshes_.quad(vp_, m, x0, y0, x1, y1, u0, vt, u1, vb, c);
}

// Bounds and identity of a finished draw (only the software path compares frames).
void Painter::seal(size_t i) {
    // Needs vp_ to be the viewport the draw was made for, and d.image to be final: the image flag
    // chooses whether bounds and hash come from the copy's rectangle or from the mesh.
    if (!software_) return;
    Draw& d = draws_[i];
    SDL_Rect clip{vp_.x, vp_.y, vp_.w, vp_.h};
    // The texture's identity goes in first, so the same shape with other art or another label gets
    // a different hash and counts as a change.
    uint64_t h = mixHash(kHashStart, meshes_[i].texId);
    d.exact = d.image.image || meshes_.copiedWhole(i);
    if (d.image.image) {
        d.bounds = clipTo(d.image.dst, clip);
        d.hash = hashImage(d.image, h);
    } else {
        d.bounds = meshes_.bounds(i, clip);
        d.hash = meshes_.hash(i, h);
    }
}

// Builds the sprite's mesh in every case and, on the software path, also describes it as a single
// image. finishSoftware() can then fall back to the mesh when no copy was made.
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
    // Shifted by one because 0 means flat: page 0 is stored as 1.
    uint64_t texId = uint64_t(a->page) + 1;
    Vec2 size = sa.size;
    float U0 = sa.U0, U1 = sa.U1, VT = sa.VT, VB = sa.VB, left = sa.left, bottom = sa.bottom, fx = sa.fx, fy = sa.fy;
    // An object may have art without a sprite component; it is then tinted with the default sprite
    // colour.
    SDL_Color c = toColor(d.sprite ? d.sprite->color : Sprite{}.color);
    size_t at = draws_.size();
    bool first = true;
    render::forEachArtPiece(left, bottom, size, U0, VT, U1, VB, fx, fy, [&](const render::ArtPiece& q) {
        // The pieces of a scrolled material are one draw.
        quad(tex, texId, world, q.x0, q.y0, q.x1, q.y1, q.u0, q.vt, q.u1, q.vb, c, !first);
        first = false;
    });
    if (draws_.size() == at) return;  // wholly outside the view
    if (software_) {
        Viewport& v = vp_;
        float right = left + size.x, top = bottom + size.y;
        // Corners run bottom left, bottom right, top right, top left, and t below follows the same
        // order, so VB goes with the bottom edge. They outline the whole sprite rather than its
        // pieces; the scroll is passed separately as fx and fy.
        SDL_FPoint p[4] = {v.toScreen(world.apply({left, bottom})), v.toScreen(world.apply({right, bottom})),
                           v.toScreen(world.apply({right, top})), v.toScreen(world.apply({left, top}))};
        SDL_FPoint t[4] = {{U0, VB}, {U1, VB}, {U1, VT}, {U0, VT}};
        asImage(draws_.back().image, p, t, a->page, SDL_Rect{a->x, a->y, a->w, a->h}, fx, fy, {vp_.x, vp_.y, vp_.w, vp_.h});
    }
    // Has to follow asImage(), or the draw would be hashed and bounded as a mesh.
    seal(draws_.size() - 1);
}

void Painter::addLabel(Engine& e, const ObjectData& d, const Affine& world) {
    const Label& l = *d.label;
    if (l.color.a <= 0 || l.size <= 0) return;
    // The square root of the determinant is the transform's mean scale, unaffected by rotation or
    // mirroring: scales of 2 and 8 give sqrt(16) = 4. Text is rendered at the pixel size this
    // gives, close to its size on screen.
    float scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    int px = render::labelPixels(l.size * vp_.pxPerUnit() * scale);
    // A label parked well outside the view (a dialog waiting off screen) is
    // not drawn at all, so its text is not made: a first frame need not pay
    // for it. Measured text is cheap; the margin leaves SDL's rounding alone.
    if (long tw = 0, th = 0; text_.extent(l.text, px, false, tw, th)) {
        // k turns rendered pixels into local units. The whole width and height stand where the
        // halves would, so the tested box is twice the label's size each way and errs towards
        // drawing.
        float k = l.size / float(px), hw = float(tw) * k, hh = float(th) * k;  // twice the half sizes
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        // All four corners are transformed because a rotated label's extremes can come from any of
        // them.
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
    // The low byte 0xff keeps label ids apart from atlas pages, which isPage() accepts only below
    // 0xff. Id 3 becomes 3 * 256 + 255 = 1023.
    quad(t->tex, t->id << 8 | 0xff, world, -hw, -hh, hw, hh, 0, 0, 1, 1, toColor(l.color));
    if (draws_.size() == at) return;
    Draw& dr = draws_.back();
    // Set whether or not the label becomes a copy, because finish() passes these pictures to the
    // sink.
    dr.picture = t->surf;
    if (t->surf && software_) {
        SDL_FPoint p[4] = {vp_.toScreen(world.apply({-hw, -hh})), vp_.toScreen(world.apply({hw, -hh})),
                           vp_.toScreen(world.apply({hw, hh})), vp_.toScreen(world.apply({-hw, hh}))};
        // Texture v grows downwards while p starts at the bottom left, so the first corner takes v
        // = 1.
        SDL_FPoint tc[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Page -1 says the pixels are not from the atlas. The surface is attached only when
        // asImage() accepts the shape; otherwise the label stays a mesh.
        if (asImage(dr.image, p, tc, -1, {0, 0, t->w, t->h}, 0, 0, {vp_.x, vp_.y, vp_.w, vp_.h}))
            dr.image.text = t->surf;
    }
    seal(draws_.size() - 1);
}

// Each particle is a draw of its own, so on the software path one that moves changes only its own
// old and new bounds. Particles whose page cannot be had are skipped without a warning.
void Painter::addParticles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world) {
    missing_.clear();
    for (auto& q : particles_.of(e, index, d, world, atlas_.index(), missing_)) {
        SDL_Texture* tex = nullptr;
        if (!pageTexture(q.page, tex)) continue;
        size_t at = draws_.size();
        quad(tex, uint64_t(q.page) + 1, q.m, q.piece.x0, q.piece.y0, q.piece.x1, q.piece.y1, q.piece.u0, q.piece.vt,
             q.piece.u1, q.piece.vb, toColor(q.color));
        if (draws_.size() != at) seal(draws_.size() - 1);
    }
    for (auto& art : missing_) warnOnce(e, "art:" + art, "no cooked particle art '" + art + "'");
}

void Painter::drawScene(Engine& e, const Viewport& v) {
    draws_.clear();
    meshes_.clear();
    haveScene_ = true;
    // Set before any item is added, since quad() and seal() read vp_. view_ is what finish()
    // clears and clips to.
    view_ = vp_ = v;
    backdrop_ = toColor(e.backdrop());
    render::collectDrawItems(e, items_);
    for (auto& it : items_) {
        if (it.kind == render::DrawItem::Fade) {
            // The fade is an ordinary draw at its place in the order: it covers the items before
            // it and leaves later ones clear.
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
    // Two triangles sharing the diagonal from corner 0 to corner 2; the vertices go clockwise from
    // the top left.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    mesh(nullptr, 0, v, 4, idx, 6);
}

// Builds a triangle fan: one vertex in the middle and a rim made of four quarter circles. The
// straight sides come from joining the last point of one corner to the first of the next.
void Painter::fillRoundRect(const SDL_FRect& rc, float radius, SDL_Color c) {
    // Keeps opposite corners from overlapping: a 100 by 20 box with radius 30 gets radius 10 and
    // so round ends.
    radius = std::min({radius, rc.w / 2, rc.h / 2});
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    vs.push_back({{rc.x + rc.w / 2, rc.y + rc.h / 2}, c, {0, 0}});
    // The order must match the angles below: top right covers 0 to 90 degrees, then top left,
    // bottom left and bottom right. Screen y grows downwards, hence the minus before the sine.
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
        // The modulo closes the rim. With 9 points per corner n is 36, so the last triangle joins
        // vertex 36 back to vertex 1.
        idx.push_back(1 + (i + 1) % n);
    }
    mesh(nullptr, 0, vs.data(), int(vs.size()), idx.data(), int(idx.size()));
}

float Painter::text(const std::string& s, float cx, float cy, int px, SDL_Color c, bool bold) {
    const TextCache::Entry* t = text_.get(s, px, bold);
    // A width of 0 tells the caller that no text could be made and nothing was added to the list.
    if (!t) return 0;
    // On whole pixels: the text is then copied as it was rendered, never scaled.
    float x0 = std::round(cx - float(t->w) / 2), y0 = std::round(cy - float(t->h) / 2);
    float x1 = x0 + float(t->w), y1 = y0 + float(t->h);
    SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    mesh(t->tex, t->id << 8 | 0xff, v, 4, idx, 6);
    draws_.back().picture = t->surf;
    return float(t->w);
}

// On the software renderer a page's texture is made only when SDL draws from
// it (`tex` stays null until then); its upright art is scaled from the pixels.
bool Painter::pageTexture(int page, SDL_Texture*& tex) {
    if (software_) return atlas_.decoded(page);
    return (tex = atlas_.texture(r_, page)) != nullptr;
}

void Painter::finish() {
    if (sink_ && haveScene_) {
        pictures_.clear();
        // One entry per draw, null where there is no label picture, so that pictures_[i] matches
        // mesh i.
        for (auto& d : draws_) pictures_.push_back(d.picture);
        sink_->frame({view_, backdrop_, meshes_, pictures_, atlas_});
    }
    regions_.clear();
    pixelsDrawn_ = 0;
    if (software_ && haveScene_) finishSoftware();
    else {
        // Without a new scene nothing is cleared, and the overlays go over what the target already
        // holds.
        if (haveScene_) {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_Rect clip{view_.x, view_.y, view_.w, view_.h};
            // The clear paints the whole target in the bar colour, the fill then covers the view,
            // and the clip keeps meshes that reach past the view off the bars.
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
        meshes_.draw(r_, atlas_, 0, draws_.size());
        SDL_RenderSetClipRect(r_, nullptr);
        presentAll_ = true;
    }
    // This frame's hashes and bounds become the ones the next frame is compared with. Swapping
    // also lets the two vectors reuse their storage.
    prev_.swap(draws_);
    prevView_ = view_;
    prevBackdrop_ = backdrop_;
    draws_.clear();
    meshes_.clear();
    haveScene_ = false;
    // Overlays added before the next drawScene() are sealed against this viewport.
    vp_ = view_;
}

void Painter::finishSoftware() {
    wanted_.clear();
    // wanted_ holds pointers into draws_, so no draw may be appended while they are in use.
    for (auto& d : draws_)
        if (d.image.image && !empty(d.bounds)) wanted_.push_back(&d.image);
    copies_.make(wanted_);
    // Art SDL would have to scale is drawn by SDL, as a mesh, and never clipped.
    for (size_t i = 0; i < draws_.size(); ++i)
        if (draws_[i].image.image && !copies_.find(draws_[i].image))
            draws_[i].image.image = false, draws_[i].exact = meshes_.copiedWhole(i);
    SDL_Rect view{view_.x, view_.y, view_.w, view_.h};
    int tw = 0, th = 0;
    SDL_GetRendererOutputSize(r_, &tw, &th);
    SDL_Rect target{0, 0, tw, th};
    // A moved view or a new backdrop changes pixels that no draw's hash accounts for, so comparing
    // lists would miss them.
    bool whole = invalid_ || fullRedraw_ || !(view_ == prevView_) ||
                 std::memcmp(&backdrop_, &prevBackdrop_, sizeof backdrop_) != 0;
    std::vector<SDL_Rect>& rs = regions_;
    if (!whole) {
        // What differs from the previous list: draws that came or went, and of
        // those in both, the ones whose place in the order changed.
        std::unordered_multimap<uint64_t, size_t> before;
        // A multimap, because identical draws share a hash; each previous one may be matched once,
        // and the earliest unmatched one is taken.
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
            // Matches must keep rising to count as unmoved. If the last list was A B C and this
            // one is B A C, B matches 1, A matches 0 and is redrawn, and C matches 2. Redrawing
            // A's bounds is enough, as they contain every pixel where A and B overlap.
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
            // Growing a region can make it touch another region or cut into another scaled draw,
            // so merging and growing repeat until a pass changes nothing.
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
        // Past three quarters of the view the regions are dropped for one full redraw: in a view
        // of 1000 by 800, anything over 600000 pixels.
        whole = drawn > area(view) * 3 / 4;
    }
    if (whole) {
        // The region is the full target, but the loop below clips it to the view, so the bars are
        // painted only by the clear here.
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
        // Searches from the top of the list down, so the first hit hides the most. Translucent and
        // scrolled images cannot serve as cover. A full redraw skips the search and builds every
        // pixel up from the backdrop.
        if (!fullRedraw_)
            for (size_t i = draws_.size(); i-- > 0;) {
                const Draw& d = draws_[i];
                const ImageDraw& m = d.image;
                if (!m.image || m.color.a != 255 || m.scrollX != 0 || m.scrollY != 0) continue;
                // find() cannot return null here: draws without a copy lost their image flag
                // above. The solid rectangle is relative to the copy, so it is moved by dst before
                // the test.
                const SDL_Rect& s = copies_.find(m)->solid;
                if (contains(clipTo({m.dst.x + s.x, m.dst.y + s.y, s.w, s.h}, d.bounds), r)) {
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
        // Starts at the covering draw, or at 0 over the backdrop when there is none. The last
        // argument of copies_.draw() is true only for that covering draw, which has nothing drawn
        // beneath it in this region.
        for (size_t i = from; i < draws_.size(); ++i) {
            const Draw& d = draws_[i];
            if (!intersects(d.bounds, r)) continue;
            if (d.image.image) copies_.draw(d.image, *copies_.find(d.image), covered && i == from);
            else meshes_.draw(r_, atlas_, i, i + 1);
        }
    }
    SDL_RenderSetClipRect(r_, nullptr);
    copies_.endFrame(area(view));
}

void Painter::present(SDL_Window* window) {
    if (presentAll_ || !window) {
        SDL_RenderPresent(r_);
        return;
    }
    // SDL may still hold queued drawing commands; they must reach the window's surface before its
    // rectangles are shown. With no regions the screen is left as it is.
    SDL_RenderFlush(r_);
    if (!regions_.empty()) SDL_UpdateWindowSurfaceRects(window, regions_.data(), int(regions_.size()));
}

void Painter::endFrame() { text_.endFrame(); }

void Painter::drawDebug(Engine& e, const Viewport& v) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    auto label = [&](const std::string& s, float cx, float cy, SDL_Color c) {
        const TextCache::Entry* t = text_.get(s, 14);
        if (!t) return;
        // The texture belongs to the cache and may be used again by other text, so the tint and
        // alpha are put back to 255 after the copy.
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
            // The fifth point repeats corner 0 (4 % 4), which closes the outline. Going through
            // the world transform makes the box turn and scale with its object.
            for (int k = 0; k < 5; ++k) pts[k] = v.toScreen(world.apply(corners[k % 4]));
            if (c.trigger) SDL_SetRenderDrawColor(r_, 255, 160, 0, 255);
            else SDL_SetRenderDrawColor(r_, 255, 0, 200, 255);
            SDL_RenderDrawLinesF(r_, pts, 5);
        }
        if (!d.sprite && !d.label && !d.collider && !d.particles) continue;
        // The first component present in this order supplies the number; an object with only a
        // collider shows 0.
        int order = d.sprite ? d.sprite->order : d.label ? d.label->order : d.particles ? d.particles->order : 0;
        SDL_FPoint p = v.toScreen({world.tx, world.ty});
        std::string tag = d.name + " [" + std::to_string(order) + "]";
        // A dark copy one pixel down and right goes first, so that the white tag over it stays
        // readable on light art.
        label(tag, p.x + 1, p.y + 1, {0, 0, 0, 200});
        label(tag, p.x, p.y, {255, 255, 255, 255});
    }
}

}  // namespace th::sdl
