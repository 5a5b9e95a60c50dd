#include "scene_draw.h"

#include <algorithm>
#include <cmath>

#include "../engine_internal.h"
#include "../log.h"

namespace th::render {

namespace {

float frac(float f) { return f - std::floor(f); }

const std::string* currentArt(const ObjectData& d, double now) {
    if (d.animation && !d.animation->playing.empty())
        if (const AnimClip* c = d.animation->clip(d.animation->playing); c && !c->frames.empty()) {
            double t = std::max(0.0, now - d.animation->startedAt);
            size_t n = c->frames.size();
            size_t i = size_t(t * double(c->fps) + 1e-6);
            i = c->loop ? i % n : std::min(i, n - 1);
            return &c->frames[i];
        }
    if (d.sprite && !d.sprite->art.empty()) return &d.sprite->art;
    return nullptr;
}

}  // namespace

int labelPixels(float want) {
    want = std::max(4.0f, want);
    return int(std::lround(std::pow(1.09f, std::round(std::log(want) / std::log(1.09f)))));
}

void SceneDraw::warnOnce(Engine& e, const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) e.log().warn(text);
}

void SceneDraw::collect(Engine& e, uint32_t index, const Affine& parent) {
    ObjectData* d = e.core().handle(index).data();
    if (!d || !d->activeSelf) return;
    Affine world = parent * Affine::trs({d->localPos.x, d->localPos.y}, d->localRot, {d->localScale.x, d->localScale.y});
    if (d->sprite || d->animation) {
        int order = d->sprite ? d->sprite->order : 0;
        items_.push_back({order, d->seq, 0, index, world});
    }
    if (d->label && !d->label->text.empty()) items_.push_back({d->label->order, d->seq, 1, index, world});
    if (d->particles) items_.push_back({d->particles->order, d->seq, 2, index, world});
    for (uint32_t c : d->children) collect(e, c, world);
}

void SceneDraw::sprite(Engine& e, const ObjectData& d, const Affine& world, const AtlasIndex& atlas, SceneSink& sink) {
    Sprite fallback;
    const Sprite& s = d.sprite ? *d.sprite : fallback;
    if (s.color.a <= 0) return;
    const std::string* art = currentArt(d, e.time());
    if (!art) return;
    const AtlasSprite* a = atlas.find(*art);
    if (!a) return warnOnce(e, "art:" + *art, "no cooked art '" + *art + "' (object '" + d.name + "')");
    Vec2 size = s.sized ? s.size : a->size;
    float pw = float(atlas.pageWidth(a->page)), ph = float(atlas.pageHeight(a->page));
    float U0 = float(a->x) / pw, U1 = float(a->x + a->w) / pw;
    float VT = float(a->y) / ph, VB = float(a->y + a->h) / ph;
    if (s.flipX) std::swap(U0, U1);
    float left = -s.pivot.x * size.x, bottom = -s.pivot.y * size.y;
    Vec2 off = s.material.empty() ? Vec2{} : e.materialOffset(s.material);
    float fx = frac(off.x), fy = frac(off.y);
    if (fx == 0 && fy == 0)
        return sink.artQuad(a->page, world, left, bottom, left + size.x, bottom + size.y, U0, VT, U1, VB, s.color);
    // A scrolled material: the texture repeats, shifted by the offset. The
    // sprite is cut where the texture wraps, up to four pieces.
    struct Seg {
        float s0, s1, t0, t1;  // sprite fraction and texture fraction
    };
    Seg xs[2] = {{0, 1 - fx, fx, 1}, {1 - fx, 1, 0, fx}};
    Seg ys[2] = {{0, 1 - fy, fy, 1}, {1 - fy, 1, 0, fy}};
    for (auto& sx : xs) {
        if (sx.s1 - sx.s0 <= 1e-6f) continue;
        for (auto& sy : ys) {
            if (sy.s1 - sy.s0 <= 1e-6f) continue;
            float x0 = left + sx.s0 * size.x, x1 = left + sx.s1 * size.x;
            float y0 = bottom + sy.s0 * size.y, y1 = bottom + sy.s1 * size.y;
            float u0 = U0 + sx.t0 * (U1 - U0), u1 = U0 + sx.t1 * (U1 - U0);
            // Texture rows run top-down; the sprite's t runs bottom-up.
            float vb = VB + (VT - VB) * sy.t0, vt = VB + (VT - VB) * sy.t1;
            sink.artQuad(a->page, world, x0, y0, x1, y1, u0, vt, u1, vb, s.color);
        }
    }
}

void SceneDraw::particles(Engine& e, uint32_t index, const ObjectData& d, const Affine& world, const AtlasIndex& atlas,
                          SceneSink& sink) {
    parts_.clear();
    uint64_t key = uint64_t(index) << 32 | e.core().handle(index).generation();
    emitters_.collect(key, *d.particles, e.time(), parts_);
    for (auto& p : parts_) {
        const AtlasSprite* a = atlas.find(p.art);
        if (!a) {
            warnOnce(e, std::string("art:") + p.art, std::string("no cooked particle art '") + p.art + "'");
            continue;
        }
        float pw = float(atlas.pageWidth(a->page)), ph = float(atlas.pageHeight(a->page));
        float longest = std::max(a->size.x, a->size.y);
        float hw = p.size * a->size.x / longest / 2, hh = p.size * a->size.y / longest / 2;
        Affine m = world * Affine::trs(p.pos, p.rot, {1, 1});
        sink.artQuad(a->page, m, -hw, -hh, hw, hh, float(a->x) / pw, float(a->y) / ph, float(a->x + a->w) / pw,
                     float(a->y + a->h) / ph, p.color);
    }
}

void SceneDraw::draw(Engine& e, const AtlasIndex& atlas, const Viewport& v, SceneSink& sink) {
    items_.clear();
    for (uint32_t root : e.core().roots()) collect(e, root, Affine{});
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.sub < b.sub;
    });
    for (auto& it : items_) {
        const ObjectData& d = *e.core().handle(it.index).data();
        if (it.sub == 0) {
            sprite(e, d, it.world, atlas, sink);
        } else if (it.sub == 1) {
            const Label& l = *d.label;
            if (l.color.a <= 0 || l.size <= 0) continue;
            const Affine& w = it.world;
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
    emitters_.endFrame();
}

}  // namespace th::render
