/*
 * Flattens the object tree into a sorted list of draw items and turns each into calls on a sink:
 * textured quads, labels or a full fill. collectDrawItems() fixes the order, and SceneDraw::draw()
 * walks it, resolving sprites through spriteArt() and particles through ParticleQuads. The same
 * list and art lookup also serve artSeen(), so what it reports follows the drawing rules. Art
 * absent from the atlas is skipped and warned about once when drawing.
 */
#include "scene_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "../engine_internal.h"
#include "../log.h"
#include "../particle_presets.h"

namespace th::render {

namespace {

// Floors rather than truncates, so a negative offset wraps too: -0.25 gives 0.75.
float frac(float f) { return f - std::floor(f); }

// Walks depth first, carrying the parent's transform down. An inactive object ends the walk there,
// hiding its whole subtree. One object may add several items, and an animation without a sprite
// sorts at order 0.
void collect(Engine& e, uint32_t index, const Affine& parent, std::vector<DrawItem>& out) {
    ObjectData* d = e.core().handle(index).data();
    if (!d || !d->activeSelf) return;
    Affine world = parent * Affine::trs({d->localPos.x, d->localPos.y}, d->localRot, {d->localScale.x, d->localScale.y});
    if (d->sprite || d->animation) out.push_back({d->sprite ? d->sprite->order : 0, d->seq, DrawItem::Sprite, index, world});
    if (d->label && !d->label->text.empty()) out.push_back({d->label->order, d->seq, DrawItem::Label, index, world});
    if (d->particles) out.push_back({d->particles->order, d->seq, DrawItem::Particles, index, world});
    for (uint32_t c : d->children) collect(e, c, world, out);
}

}  // namespace

// A playing clip with frames wins over the sprite's own art; an unknown or empty clip falls back
// to it. The pointer refers into the object's data, so it must not outlive a change to that.
const std::string* currentArt(const ObjectData& d, double now) {
    if (d.animation && !d.animation->playing.empty())
        if (const AnimClip* c = d.animation->clip(d.animation->playing); c && !c->frames.empty()) {
            double t = std::max(0.0, now - d.animation->startedAt);
            size_t n = c->frames.size();
            // The small addition keeps a product just under a whole number from showing the
            // previous frame. With 4 frames at 10 fps, t = 0.65 gives 6, which loops to frame 2
            // or, without looping, holds at frame 3.
            size_t i = size_t(t * double(c->fps) + 1e-6);
            i = c->loop ? i % n : std::min(i, n - 1);
            return &c->frames[i];
        }
    if (d.sprite && !d.sprite->art.empty()) return &d.sprite->art;
    return nullptr;
}

// Tests activity and sprite alpha, not position, and a name appears once per object showing it.
std::vector<std::string> artInView(Engine& e) {
    std::vector<std::string> out;
    for (Obj o : e.objects())
        if (const ObjectData* d = o.data(); d && o.active() && (d->sprite || d->animation))
            if (const std::string* art = currentArt(*d, e.time()); art && (!d->sprite || d->sprite->color.a > 0))
                out.push_back(*art);
    return out;
}

std::vector<SeenArt> artSeen(Engine& e, const AtlasIndex& atlas) {
    const Viewport shapes[] = {fitViewport(2520, 1080), fitViewport(1440, 1080)};  // 21:9 and 4:3
    std::vector<DrawItem> items;
    collectDrawItems(e, items);
    std::vector<SeenArt> out;
    for (const DrawItem& it : items) {
        if (it.kind == DrawItem::Fade) continue;  // no object of its own, and no art
        Obj o = e.core().handle(it.index);
        const ObjectData& d = *o.data();
        if (it.kind == DrawItem::Particles) {
            // A playing emitter counts wherever it stands; its particles are not tested against
            // the view.
            if (const ParticlePreset* p = findParticlePreset(d.particles->preset); p && o.particlesPlaying())
                out.push_back({o, p->art});
            continue;
        }
        SpriteArt sa;
        const std::string* missing;
        if (it.kind != DrawItem::Sprite || !spriteArt(e, d, atlas, sa, &missing)) continue;
        bool seen = false;
        forEachArtPiece(sa.left, sa.bottom, sa.size, sa.U0, sa.VT, sa.U1, sa.VB, sa.fx, sa.fy, [&](const ArtPiece& q) {
            for (const Viewport& v : shapes) {
                const Affine& m = it.world;
                // All four corners are transformed, because a rotated piece is no longer the box
                // spanned by two opposite corners.
                Vec2 p[4] = {v.toScreen(m.apply({q.x0, q.y0})), v.toScreen(m.apply({q.x1, q.y0})),
                             v.toScreen(m.apply({q.x1, q.y1})), v.toScreen(m.apply({q.x0, q.y1}))};
                seen = seen || v.sees(p);
            }
        });
        if (seen) out.push_back({o, *currentArt(d, e.time())});
    }
    return out;
}

// Counts hidden objects' art and every frame of every clip, not just what shows now, so a later
// frame change or alpha change needs no page left unmarked. Names the atlas lacks mark nothing.
std::vector<bool> pagesInUse(Engine& e, const AtlasIndex& atlas) {
    std::vector<bool> used(atlas.pageCount());
    auto use = [&](const std::string& art) {
        if (const AtlasSprite* a = atlas.find(art)) used[size_t(a->page)] = true;
    };
    for (Obj o : e.objects()) {
        const ObjectData* d = o.data();
        if (!d) continue;
        if (d->sprite && !d->sprite->art.empty()) use(d->sprite->art);
        if (d->animation)
            for (const AnimClip& c : d->animation->clips)
                for (const std::string& f : c.frames) use(f);
        if (d->particles)
            if (const ParticlePreset* p = findParticlePreset(d->particles->preset)) use(p->art);
    }
    return used;
}

void collectDrawItems(Engine& e, std::vector<DrawItem>& out) {
    out.clear();
    for (uint32_t root : e.core().roots()) collect(e, root, Affine{}, out);
    // Items of one object share order and seq, so kind decides between them; full ties keep tree
    // order.
    std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.kind < b.kind;
    });
    // Added after the sort so that it covers everything. Its index 0 names no object, so users of
    // the list must check the kind before looking the index up.
    if (e.fade() > 0) out.push_back({INT_MAX, UINT64_MAX, DrawItem::Fade, 0, Affine{}});
}

// Snaps to whole-pixel values near powers of 1.09, so close sizes share one raster size: 20 and 21
// both give 20, while 22 gives 22. The floor of 4 also keeps the logarithm away from zero and
// negatives.
int labelPixels(float want) {
    want = std::max(4.0f, want);
    return int(std::lround(std::pow(1.09f, std::round(std::log(want) / std::log(1.09f)))));
}

void SceneDraw::warnOnce(Engine& e, const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) e.log().warn(text);
}

// On false, `missing` tells the reasons apart: it points to the art's name when the atlas lacks
// it, and is null when there is simply nothing to show.
bool spriteArt(Engine& e, const ObjectData& d, const AtlasIndex& atlas, SpriteArt& out,
               const std::string** missing) {
    *missing = nullptr;
    Sprite fallback;
    const Sprite& s = d.sprite ? *d.sprite : fallback;
    if (s.color.a <= 0) return false;
    const std::string* art = currentArt(d, e.time());
    if (!art) return false;
    const AtlasSprite* a = atlas.find(*art);
    if (!a) return *missing = art, false;
    out.art = a;
    out.size = s.sized ? s.size : a->size;
    float pw = float(atlas.pageWidth(a->page)), ph = float(atlas.pageHeight(a->page));
    // Texture coordinates are fractions of the page: x 256 and w 128 on a 1024 page give 0.25 to
    // 0.375. Flipping swaps only these, leaving the quad's place unchanged.
    out.U0 = float(a->x) / pw, out.U1 = float(a->x + a->w) / pw;
    out.VT = float(a->y) / ph, out.VB = float(a->y + a->h) / ph;
    if (s.flipX) std::swap(out.U0, out.U1);
    // The pivot is a fraction of the size and lands on the local origin: pivot 0.5 with width 2
    // puts the left edge at -1.
    out.left = -s.pivot.x * out.size.x, out.bottom = -s.pivot.y * out.size.y;
    Vec2 off = s.material.empty() ? Vec2{} : e.materialOffset(s.material);
    out.fx = frac(off.x), out.fy = frac(off.y);
    return true;
}

void SceneDraw::sprite(Engine& e, const ObjectData& d, const Affine& world, const AtlasIndex& atlas, SceneSink& sink) {
    SpriteArt sa;
    const std::string* missing;
    if (!spriteArt(e, d, atlas, sa, &missing)) {
        // Particles use the same "art:" key, so a name missing for both is reported once, by
        // whichever is drawn first.
        if (missing) warnOnce(e, "art:" + *missing, "no cooked art '" + *missing + "' (object '" + d.name + "')");
        return;
    }
    Color c = d.sprite ? d.sprite->color : Sprite{}.color;
    forEachArtPiece(sa.left, sa.bottom, sa.size, sa.U0, sa.VT, sa.U1, sa.VB, sa.fx, sa.fy, [&](const ArtPiece& q) {
        sink.artQuad(sa.art->page, world, q.x0, q.y0, q.x1, q.y1, q.u0, q.vt, q.u1, q.vb, c);
    });
}

// Needs d.particles to be set. The result is a member buffer that the next call overwrites, so use
// it before asking for another emitter. `missing` is appended to, possibly with repeats.
const std::vector<ParticleQuads::Quad>& ParticleQuads::of(Engine& e, uint32_t index, const ObjectData& d,
                                                         const Affine& world, const AtlasIndex& atlas,
                                                         std::vector<std::string>& missing) {
    parts_.clear();
    quads_.clear();
    // The generation is part of the key so that a new object in a reused slot does not inherit the
    // old one's emission track.
    uint64_t key = uint64_t(index) << 32 | e.core().handle(index).generation();
    emitters_.collect(key, *d.particles, e.time(), parts_);
    for (auto& p : parts_) {
        const AtlasSprite* a = atlas.find(p.art);
        if (!a) {
            missing.push_back(p.art);
            continue;
        }
        float pw = float(atlas.pageWidth(a->page)), ph = float(atlas.pageHeight(a->page));
        float longest = std::max(a->size.x, a->size.y);
        // Scales the art so its longer side equals the particle's size: 2 by 1 art at size 3 gets
        // half extents 1.5 and 0.75.
        float hw = p.size * a->size.x / longest / 2, hh = p.size * a->size.y / longest / 2;
        quads_.push_back({a->page, world * Affine::trs(p.pos, p.rot, {1, 1}),
                          ArtPiece{-hw, -hh, hw, hh, float(a->x) / pw, float(a->y) / ph, float(a->x + a->w) / pw,
                                   float(a->y + a->h) / ph},
                          p.color});
    }
    return quads_;
}

void SceneDraw::particles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world, const AtlasIndex& atlas,
                          SceneSink& sink) {
    missing_.clear();
    for (auto& q : particles_.of(e, index, d, world, atlas, missing_))
        sink.artQuad(q.page, q.m, q.piece.x0, q.piece.y0, q.piece.x1, q.piece.y1, q.piece.u0, q.piece.vt, q.piece.u1,
                     q.piece.vb, q.color);
    for (auto& art : missing_) warnOnce(e, "art:" + art, "no cooked particle art '" + art + "'");
}

void SceneDraw::draw(Engine& e, const AtlasIndex& atlas, const Viewport& v, SceneSink& sink) {
    collectDrawItems(e, items_);
    for (auto& it : items_) {
        if (it.kind == DrawItem::Fade) {
            sink.fill(fadeColor(e));
            continue;
        }
        const ObjectData& d = *e.core().handle(it.index).data();
        if (it.kind == DrawItem::Sprite) {
            sprite(e, d, it.world, atlas, sink);
        } else if (it.kind == DrawItem::Label) {
            const Label& l = *d.label;
            if (l.color.a <= 0 || l.size <= 0) continue;
            const Affine& w = it.world;
            // The square root of the determinant is the mean scale by area: 4 across and 1 down
            // gives 2. The absolute value lets mirrored objects through.
            float scale = std::sqrt(std::abs(w.a * w.d - w.b * w.c));
            int px = labelPixels(l.size * v.pxPerUnit() * scale);
            // Local units per text pixel; the transform adds the scale.
            if (!sink.label(l.text, px, l.size / float(px), w, l.color))
                warnOnce(e, "label:" + d.name,
                         "scene '" + e.sceneName() + "': the label on '" + shownName(d.name) + "' is too large to draw (" +
                             std::to_string(l.text.size()) + " bytes at " + std::to_string(px) + " px)");
        } else {
            particles(e, it.index, d, it.world, atlas, sink);
        }
    }
    // Must come after the whole list is drawn: any emitter not yet collected by then would lose
    // its track and its stop time.
    particles_.endFrame();
}

}  // namespace th::render
