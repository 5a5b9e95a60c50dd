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

// A collider's box before it is placed: what a transform's turn and scale
// make of it.
struct Turned {
    Vec2 offset, axisX, axisY;
    Vec2 extent;  // half the bounding box
};

// The check gives the same answers as testing every such pair with overlaps()
// on worldBox(), only sooner: the triggers' bounds are indexed by bands, and
// what depends only on colliders' shapes is kept while they do not change.
class Triggers {
public:
    explicit Triggers(Engine& e) : engine_(e) {}
    void step();
    void clear() {  // nothing touches any more: every overlap enters anew
        nLastPairs_ = lastPlainPairs_ = 0;
        lastTouchingMade_ = false;
    }
    size_t colliderCount() const { return lastCount_; }

private:
    // Two numbers for a pair, smaller first: the objects' creation numbers
    // (never reused, and sorting by them is the order of telling), or their
    // handles.
    struct Key {
        uint64_t a, b;
        friend bool operator==(const Key&, const Key&) = default;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // One active collider this frame.
    struct Entry {
        Box box;
        uint64_t seq;
        uint32_t index, generation;  // of the object's handle
        uint32_t version;            // of its shape, see Shape; 0 if it is not kept
    };
    // The active colliders of one kind, triggers or not, this frame: the first
    // n of the arrays (the rest are left from earlier frames). The bounds and
    // their bands are kept apart too, in arrays the compiler works through
    // several at a time.
    struct Group {
        std::vector<Entry> entries;
        std::vector<float> minX, minY, maxX, maxY;
        std::vector<int32_t> lowX, lowY, highX, highY;  // bands of the bounds, see broad()
        size_t n = 0;
        // The entry for the next collider; push() with its bounds once its box is set.
        Entry& next() {
            if (n == entries.size()) grow();
            return entries[n];
        }
        void push(float x0, float y0, float x1, float y1) {
            minX[n] = x0;
            minY[n] = y0;
            maxX[n] = x1;
            maxY[n] = y1;
            ++n;
        }
        void grow();
    };
    // Of an object's collider, by its slot: all that does not depend on where
    // the object is. A root's is kept from frame to frame (things move far
    // more often than they turn, scale or change their colliders); one under
    // a parent is made again each frame.
    struct Shape {
        // What it was made from, as bits: turn; scale x and y; the collider's
        // size; its offset.
        uint32_t turn = 0;
        uint64_t scale = 0, size = 0, offset = 0;
        uint32_t version = 0;  // counts the makings; 0: not kept
        bool trigger = false;  // when its object was last checked
        Turned turned;
        // The box's own half extent along the normal of each of its edges;
        // infinite for a zero normal (a box scaled flat), which separates
        // nothing.
        float reach[2];
    };
    struct Candidate {  // a trigger and a collider whose bands meet
        uint32_t trigger, other;  // entries: in triggers_, and in plain_ or triggers_
    };
    // A trigger and a collider whose bands met this frame, in the order the
    // scan finds them: a plain collider's pairs first, then a trigger's with
    // the triggers after it, each part by the collider's slot and then the
    // trigger's, so that last frame's pairs can be walked alongside.
    struct Pair {
        uint64_t slots;        // the collider's, then the trigger's
        uint64_t generations;  // of those slots: with them, the two objects
        uint64_t versions;     // of the two shapes
        // Along the normals of the trigger's edges, then the collider's: how
        // far apart the centres may be for the boxes to overlap. Only the
        // shapes decide them, so they are kept while both stay the same.
        float reach[4];
        bool touching;
    };
    struct Entered {
        Key key;  // creation numbers
        Obj first, second;
    };
    void add(bool trigger, Obj o, const ObjectData& d);
    void broad();
    size_t scan(const Group& g, bool areTriggers, size_t nc);
    void pairUp(size_t nc, size_t plainCandidates);
    void began(const Entry& x, const Entry& y, bool known);
    bool wasTouching(Key handles);

    Engine& engine_;
    std::vector<Shape> shapes_;  // by slot
    Group triggers_, plain_;
    std::vector<uint64_t> masks_;    // sets of triggers by band, see broad()
    std::vector<uint64_t> masksOf_;  // of one group's colliders
    size_t words_ = 0;               // of 64 triggers, in each set
    std::vector<Candidate> candidates_;
    std::vector<Pair> pairs_, lastPairs_;  // the first nPairs_ and nLastPairs_
    size_t nPairs_ = 0, nLastPairs_ = 0;
    size_t plainPairs_ = 0, lastPlainPairs_ = 0;  // of them, found by a plain collider
    bool kindChanged_ = false;  // some collider is a trigger now and was not, or the other way
    std::vector<Key> lastTouching_;  // last frame's touching pairs by handles, sorted when first needed
    bool lastTouchingMade_ = false;
    std::vector<Entered> entered_;
    size_t lastCount_ = 0;
};

}  // namespace th
