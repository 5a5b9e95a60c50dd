#pragma once
// Box colliders and trigger entries. Each frame every pair of active colliders
// of which at least one is a trigger is tested; a pair that begins to overlap
// tells the behaviours of both objects: the one created first (scene order)
// first, then the other. Pairs that begin in the same frame are told in the
// order of their objects' creation.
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
    void clear() { touching_.clear(); }
    size_t colliderCount() const { return lastCount_; }

private:
    struct Key {
        uint32_t ai, ag, bi, bg;
        friend bool operator==(const Key&, const Key&) = default;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Entry {
        Obj obj;
        Box box;
        bool trigger;
        uint64_t seq;
    };
    Engine& engine_;
    std::vector<Key> touching_;  // sorted
    std::vector<Entry> entries_;
    std::vector<Key> now_;
    std::vector<size_t> triggers_;
    struct Bounds {
        float minX, minY, maxX, maxY;
    };
    std::vector<Bounds> bounds_;
    std::vector<std::pair<Obj, Obj>> entered_;
    size_t lastCount_ = 0;
};

}  // namespace th
