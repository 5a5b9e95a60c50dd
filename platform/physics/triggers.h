#pragma once
// Box colliders and trigger entries: what counts and in which order is said
// at the top of triggers.cpp.
#include <cstdint>
#include <vector>

#include "../math.h"
#include "../object.h"

namespace th {

class Engine;

struct Box {  // an oriented box in world space
    Vec2 center, axisX, axisY;  // axes carry half extents
    Vec2 min, max;              // bounding box
};
Box worldBox(const ObjectData& o, Affine world);
bool overlaps(const Box& a, const Box& b);
bool contains(const Box& b, Vec2 p);

class Triggers {
public:
    explicit Triggers(Engine& e) : engine_(e) {}
    void step();
    void clear() { touching_.clear(); }  // nothing touches any more: every overlap enters anew
    size_t colliderCount() const { return colliderCount_; }

private:
    struct Collider {
        Box box;
        Obj obj;
        uint64_t seq;  // creation number
        bool trigger;
    };
    // Two colliders that touch, by their creation numbers (never reused),
    // older first; sorted by them, pairs are in the order they are told.
    struct Pair {
        uint64_t older, newer;
        Obj first, second;
        bool operator<(const Pair& o) const { return older != o.older ? older < o.older : newer < o.newer; }
    };

    Engine& engine_;
    std::vector<Collider> colliders_;
    std::vector<Pair> touching_, now_, entered_;  // at the last check, at this one, and new in this one
    size_t colliderCount_ = 0;
};

}  // namespace th
