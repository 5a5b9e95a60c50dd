// The trigger check: once a frame, which pairs of colliders began to touch.
//
// What it guarantees
// - A pair counts when both objects are active (they and all their parents)
//   and have a collider, at least one of the two is a trigger, and their
//   world boxes overlap by overlaps(): touching edges do not count. A box
//   made of NaN (a broken transform) touches nothing.
// - A pair enters when it touches now and did not at the last check (or
//   since clear(), which a scene load calls). Leaving tells nobody.
// - An entering pair tells the behaviours of the object created first, then
//   those of the other. Pairs entering in the same frame are told in the
//   order of their objects' creation: by the older one, then by the newer.
// - Which pairs enter is decided before anyone is told. A callback that moves
//   objects or changes colliders is seen at the next check. One that destroys
//   or deactivates an object silences what is left of that object's entries
//   in this frame (a removed behaviour hears nothing more); such a pair still
//   counts as touching until the next check.
//
// How it works
// 1. Gather every active collider's world box.
// 2. Only pairs with a trigger count, and a scene has a few triggers: test
//    each trigger against every other collider with overlaps() (its bounds
//    first, then the edges' normals).
// 3. Sort this check's touching pairs by creation numbers, and take the ones
//    not in the last check's list (both sorted: one pass).
// 4. Tell them, in that order.
// The cost grows with triggers times colliders: under two microseconds a
// frame in the game's busiest scene (bench/README.md). It keeps nothing from
// frame to frame but the touching pairs.
#include "triggers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "../engine.h"
#include "../engine_internal.h"

namespace th {

Box worldBox(const ObjectData& o, Affine w) {
    const BoxCollider& c = *o.collider;
    Box b;
    b.center = w.apply(c.offset);
    b.axisX = w.applyLinear({c.size.x * 0.5f, 0});
    b.axisY = w.applyLinear({0, c.size.y * 0.5f});
    float ex = std::fabs(b.axisX.x) + std::fabs(b.axisY.x);
    float ey = std::fabs(b.axisX.y) + std::fabs(b.axisY.y);
    b.min = {b.center.x - ex, b.center.y - ey};
    b.max = {b.center.x + ex, b.center.y + ey};
    return b;
}

namespace {
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Half the box's extent along an axis.
float radius(const Box& b, Vec2 axis) { return std::fabs(dot(b.axisX, axis)) + std::fabs(dot(b.axisY, axis)); }
bool separated(const Box& a, const Box& b, Vec2 axis) {
    if (axis.x == 0 && axis.y == 0) return false;
    float d = std::fabs(dot(b.center - a.center, axis));
    return d >= radius(a, axis) + radius(b, axis);
}
Vec2 normal(Vec2 v) { return {-v.y, v.x}; }
}  // namespace

bool overlaps(const Box& a, const Box& b) {
    if (a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y) return false;
    // Boxes under non-uniform scale and rotation are parallelograms: test the
    // normals of both boxes' edges.
    return !separated(a, b, normal(a.axisX)) && !separated(a, b, normal(a.axisY)) &&
           !separated(a, b, normal(b.axisX)) && !separated(a, b, normal(b.axisY));
}

bool contains(const Box& b, Vec2 p) {
    if (p.x < b.min.x || p.x > b.max.x || p.y < b.min.y || p.y > b.max.y) return false;
    Vec2 r = p - b.center;
    float det = b.axisX.x * b.axisY.y - b.axisY.x * b.axisX.y;
    if (det == 0) return false;
    float u = (r.x * b.axisY.y - b.axisY.x * r.y) / det;
    float v = (b.axisX.x * r.y - r.x * b.axisX.y) / det;
    return std::fabs(u) <= 1 && std::fabs(v) <= 1;
}

void Triggers::step() {
    // 1. Gather.
    colliders_.clear();
    colliderCount_ = 0;
    engine_.core().forEachLive([&](Obj o, const ObjectData& d) {
        if (!d.collider || !o.active()) return;
        ++colliderCount_;
        Box b = worldBox(d, o.worldAffine());
        // overlaps() would find NaN bounds overlapping everything.
        if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) return;
        colliders_.push_back({b, o, d.seq, d.collider->trigger});
    });

    // 2. Each trigger against every collider; two triggers meet once.
    now_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        const Collider& a = colliders_[i];
        if (!a.trigger) continue;
        for (size_t j = 0; j < colliders_.size(); ++j) {
            const Collider& b = colliders_[j];
            if (j == i || (b.trigger && j < i) || !overlaps(a.box, b.box)) continue;
            const Collider& older = a.seq < b.seq ? a : b;
            const Collider& newer = a.seq < b.seq ? b : a;
            now_.push_back({older.seq, newer.seq, older.obj, newer.obj});
        }
    }

    // 3. What is new since the last check.
    std::sort(now_.begin(), now_.end());
    entered_.clear();
    std::set_difference(now_.begin(), now_.end(), touching_.begin(), touching_.end(), std::back_inserter(entered_));
    touching_.swap(now_);

    // 4. Tell, the older object first.
    auto tell = [](Obj self, Obj other) {
        auto* d = self.data();
        if (!d || !other.alive() || !self.active() || !other.active()) return;
        for (size_t k = 0; k < d->behaviours.size(); ++k) {
            Behaviour* b = d->behaviours[k].get();
            if (b->live()) b->onTriggerEnter(other);
            d = self.data();
            if (!d || !other.alive()) return;
        }
    };
    for (const Pair& p : entered_) {
        tell(p.first, p.second);
        tell(p.second, p.first);
    }
}

}  // namespace th
