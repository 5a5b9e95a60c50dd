#include "triggers.h"

#include <algorithm>
#include <cmath>

#include "../engine.h"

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
    entries_.clear();
    bool anyTrigger = false;
    engine_.forEachLive([&](Obj o, const ObjectData& d) {
        if (!d.collider || !o.active()) return;
        entries_.push_back({o, worldBox(d, o.worldAffine()), d.collider->trigger, d.seq});
        anyTrigger = anyTrigger || d.collider->trigger;
    });
    lastCount_ = entries_.size();
    now_.clear();
    if (anyTrigger) {
        // Only pairs with a trigger count, and triggers are few: test each
        // trigger's bounding box against every collider, then the exact shapes.
        triggers_.clear();
        bounds_.resize(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Box& b = entries_[i].box;
            bounds_[i] = {b.min.x, b.min.y, b.max.x, b.max.y};
            if (entries_[i].trigger) triggers_.push_back(i);
        }
        for (size_t ti : triggers_) {
            const Bounds a = bounds_[ti];
            for (size_t j = 0; j < bounds_.size(); ++j) {
                const Bounds& b = bounds_[j];
                // One branch, not four: most boxes miss, and this stays predictable.
                if (!((a.maxX > b.minX) & (b.maxX > a.minX) & (a.maxY > b.minY) & (b.maxY > a.minY))) continue;
                if (j == ti || (entries_[j].trigger && j < ti)) continue;  // trigger pairs once
                const Entry& ea = entries_[ti];
                const Entry& eb = entries_[j];
                if (!overlaps(ea.box, eb.box)) continue;
                const Entry& first = ea.seq < eb.seq ? ea : eb;
                const Entry& second = ea.seq < eb.seq ? eb : ea;
                now_.push_back({first.obj.index(), first.obj.generation(), second.obj.index(), second.obj.generation()});
            }
        }
        std::sort(now_.begin(), now_.end());
    }
    entered_.clear();
    for (const Key& k : now_)
        if (!std::binary_search(touching_.begin(), touching_.end(), k))
            entered_.emplace_back(Obj(&engine_, k.ai, k.ag), Obj(&engine_, k.bi, k.bg));
    touching_.swap(now_);
    if (entered_.empty()) return;
    // Older object first, then the other; both in the order the pairs sort.
    std::sort(entered_.begin(), entered_.end(), [](const auto& x, const auto& y) {
        auto sx = std::make_pair(x.first.data() ? x.first.data()->seq : 0, x.second.data() ? x.second.data()->seq : 0);
        auto sy = std::make_pair(y.first.data() ? y.first.data()->seq : 0, y.second.data() ? y.second.data()->seq : 0);
        return sx < sy;
    });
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
    for (auto& [a, b] : entered_) {
        tell(a, b);
        tell(b, a);
    }
}

}  // namespace th
