#include "triggers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "../engine.h"
#include "../engine_internal.h"

namespace th {

namespace {
// A box in two parts: what the transform's turn and scale make of the
// collider, then where it is. The sums are those of Affine::apply.
Turned turn(const BoxCollider& c, const Affine& w) {
    Turned t;
    t.offset = w.applyLinear(c.offset);
    t.axisX = w.applyLinear({c.size.x * 0.5f, 0});
    t.axisY = w.applyLinear({0, c.size.y * 0.5f});
    t.extent = {std::fabs(t.axisX.x) + std::fabs(t.axisY.x), std::fabs(t.axisX.y) + std::fabs(t.axisY.y)};
    return t;
}
void place(Box& b, const Turned& t, float x, float y) {
    b.center = {t.offset.x + x, t.offset.y + y};
    b.axisX = t.axisX;
    b.axisY = t.axisY;
    b.min = {b.center.x - t.extent.x, b.center.y - t.extent.y};
    b.max = {b.center.x + t.extent.x, b.center.y + t.extent.y};
}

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

Box worldBox(const ObjectData& o, Affine w) {
    Box b;
    place(b, turn(*o.collider, w), w.tx, w.ty);
    return b;
}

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

// ---- the colliders of a frame ------------------------------------------------

namespace {
// Floats as bits, one or two at a time, to compare them exactly.
uint32_t bits32(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bits64(const void* twoFloats) {
    uint64_t u;
    std::memcpy(&u, twoFloats, sizeof u);
    return u;
}
// A box's own half extent along the normal of each of its edges.
void reaches(const Box& b, float (&reach)[2]) {
    const Vec2 normals[2] = {normal(b.axisX), normal(b.axisY)};
    for (int k = 0; k < 2; ++k) {
        bool flat = normals[k].x == 0 && normals[k].y == 0;
        reach[k] = flat ? std::numeric_limits<float>::infinity() : radius(b, normals[k]);
    }
}
}  // namespace

void Triggers::Group::grow() {
    // Room for whole blocks of eight in the arrays of bounds and bands.
    const size_t size = (n + 8) / 8 * 8;
    entries.resize(n + 1);
    for (auto* v : {&minX, &minY, &maxX, &maxY}) v->resize(size);
    for (auto* v : {&lowX, &lowY, &highX, &highY}) v->resize(size);
}

void Triggers::add(bool trigger, Obj o, const ObjectData& d) {
    const BoxCollider& c = *d.collider;
    Group& to = trigger ? triggers_ : plain_;
    Entry& e = to.next();
    e.seq = d.seq;
    e.index = o.index();
    e.generation = o.generation();
    Box& b = e.box;
    if (o.index() >= shapes_.size()) shapes_.resize(o.index() + 1);
    Shape& s = shapes_[o.index()];
    kindChanged_ = kindChanged_ || s.trigger != trigger;
    s.trigger = trigger;
    if (d.parent != kNoIndex) {
        e.version = s.version = 0;
        Affine w = o.worldAffine();
        place(b, turn(c, w), w.tx, w.ty);
        reaches(b, s.reach);
        to.push(b.min.x, b.min.y, b.max.x, b.max.y);
        return;
    }
    // A root's world transform is its own: its turn, scale and collider decide
    // all but where the box is, and are compared bit for bit with last frame's.
    const uint32_t rot = bits32(d.localRot);
    const uint64_t scale = bits64(&d.localScale.x), size = bits64(&c.size), offset = bits64(&c.offset);
    if (((rot ^ s.turn) | (scale ^ s.scale) | (size ^ s.size) | (offset ^ s.offset)) != 0 || s.version == 0) {
        s.turn = rot;
        s.scale = scale;
        s.size = size;
        s.offset = offset;
        s.version = s.version + 1 != 0 ? s.version + 1 : 1;
        s.turned = turn(c, localAffine(d));
        Box unplaced;
        place(unplaced, s.turned, 0, 0);
        reaches(unplaced, s.reach);
    }
    // place(), keeping each bound at hand: read back from the entry just
    // written, they would wait on the stores.
    const Turned& t = s.turned;
    const float cx = t.offset.x + d.localPos.x, cy = t.offset.y + d.localPos.y;
    const float x0 = cx - t.extent.x, y0 = cy - t.extent.y, x1 = cx + t.extent.x, y1 = cy + t.extent.y;
    b.center = {cx, cy};
    b.axisX = t.axisX;
    b.axisY = t.axisY;
    b.min = {x0, y0};
    b.max = {x1, y1};
    e.version = s.version;
    to.push(x0, y0, x1, y1);
}

void Triggers::step() {
    triggers_.n = plain_.n = 0;
    kindChanged_ = false;
    engine_.core().forEachLive([&](Obj o, const ObjectData& d) {
        if (!d.collider || !d.activeSelf) return;
        if (d.parent != kNoIndex && !o.active()) return;  // a root is as active as itself
        add(d.collider->trigger, o, d);
    });
    lastCount_ = triggers_.n + plain_.n;
    entered_.clear();
    nPairs_ = plainPairs_ = 0;
    if (triggers_.n > 0) broad();
    std::swap(pairs_, lastPairs_);
    nLastPairs_ = nPairs_;
    lastPlainPairs_ = plainPairs_;
    lastTouchingMade_ = false;
    if (entered_.empty()) return;
    // Older object first, then the other; pairs by their objects' creation.
    std::sort(entered_.begin(), entered_.end(), [](const Entered& x, const Entered& y) { return x.key < y.key; });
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
    for (auto& p : entered_) {
        tell(p.first, p.second);
        tell(p.second, p.first);
    }
}

// ---- which pairs may touch -------------------------------------------------

namespace {
constexpr int kBands = 64;
// The band of a coordinate: a rounding down of (v - origin) * scale, held to
// 0 .. kBands - 1. It never decreases as v grows, so boxes that overlap have
// bands that overlap. The value is held by its bits: the bits of floats from
// +0 up are ordered as the floats, and those of negative floats are negative
// integers, so an integer clamp does it without a branch. (A NaN, from bounds
// that meet nothing, lands in the first or the last band.)
size_t band(float v, float origin, float scale) {
    int32_t bits = std::bit_cast<int32_t>((v - origin) * scale);
    bits = std::clamp(bits, int32_t(0), std::bit_cast<int32_t>(float(kBands - 1)));
    return size_t(int(std::bit_cast<float>(bits)));
}
// Bands of a group's bounds, in blocks of eight the compiler vectorises.
void bandsOf(size_t n, const float* v, int32_t* out, float origin, float scale) {
    for (size_t i = 0; i < n; i += 8)
        for (size_t j = 0; j < 8; ++j) out[i + j] = int32_t(band(v[i + j], origin, scale));
}
struct Frame {  // of the bands along one axis: over the triggers' finite bounds
    float origin = std::numeric_limits<float>::infinity(), end = -std::numeric_limits<float>::infinity();
    float scale = 1;
    void take(float lo, float hi) {
        if (std::isfinite(lo)) origin = std::min(origin, lo);
        if (std::isfinite(hi)) end = std::max(end, hi);
    }
    // Any scale above zero and finite keeps the bands right, and makes no NaN
    // of a finite or infinite coordinate; this one spreads the triggers.
    void fix() {
        if (!std::isfinite(origin)) origin = 0;
        float span = end - origin;
        if (!(span > 0)) return;  // one point, or nothing finite
        scale = std::clamp(float(kBands) / span, std::numeric_limits<float>::min(), std::numeric_limits<float>::max());
    }
};

// The triggers in m (numbered from `base`) as candidates for the collider e.
// Most boxes meet at most two triggers' bands: two are written out without
// branching and count only if there ((m | -m) >> 63 is 1 for any m but 0, a
// sum the compiler leaves without a branch), and only more need the loop.
template <class C>
size_t emit(C* out, size_t found, uint64_t m, uint32_t base, uint32_t e) {
    for (int r = 0; r < 2; ++r) {
        out[found] = {base + uint32_t(std::countr_zero(m)), e};
        found += size_t((m | (0 - m)) >> 63);
        m &= m - 1;
    }
    for (; m; m &= m - 1) out[found++] = {base + uint32_t(std::countr_zero(m)), e};
    return found;
}
}  // namespace

// Only pairs with a trigger count, and triggers are few. Along each axis the
// triggers' span is cut into bands, and for each band two sets of triggers are
// kept as bit masks: those starting at or before it, and those ending at or
// after it. A box from band i to band j along x meets in x the triggers in
// "starting at or before j" and "ending at or after i"; the same along y, and
// the four masks ANDed leave the triggers whose bounds could meet the box: a
// few loads a collider, and no sorting.
void Triggers::broad() {
    const size_t nT = triggers_.n;
    const size_t words = words_ = (nT + 63) / 64;
    Frame fx, fy;
    for (size_t t = 0; t < nT; ++t) {
        fx.take(triggers_.minX[t], triggers_.maxX[t]);
        fy.take(triggers_.minY[t], triggers_.maxY[t]);
    }
    fx.fix();
    fy.fix();
    for (Group* g : {&triggers_, &plain_}) {
        bandsOf(g->n, g->minX.data(), g->lowX.data(), fx.origin, fx.scale);
        bandsOf(g->n, g->maxX.data(), g->highX.data(), fx.origin, fx.scale);
        bandsOf(g->n, g->minY.data(), g->lowY.data(), fy.origin, fy.scale);
        bandsOf(g->n, g->maxY.data(), g->highY.data(), fy.origin, fy.scale);
    }
    const size_t table = kBands * words;
    masks_.assign(4 * table, 0);
    uint64_t* startX = masks_.data();  // [band * words + word]
    uint64_t* endX = startX + table;
    uint64_t* startY = endX + table;
    uint64_t* endY = startY + table;
    for (size_t t = 0; t < nT; ++t) {
        const size_t w = t / 64;
        const uint64_t bit = uint64_t(1) << (t % 64);
        startX[size_t(triggers_.lowX[t]) * words + w] |= bit;
        endX[size_t(triggers_.highX[t]) * words + w] |= bit;
        startY[size_t(triggers_.lowY[t]) * words + w] |= bit;
        endY[size_t(triggers_.highY[t]) * words + w] |= bit;
    }
    // Running ORs, carried in registers: a[i] |= a[i - 1] would wait on the
    // store before it.
    for (size_t w = 0; w < words; ++w) {
        uint64_t sx = 0, sy = 0, ex = 0, ey = 0;
        for (size_t b = 0; b < size_t(kBands); ++b) {
            sx = startX[b * words + w] |= sx;
            sy = startY[b * words + w] |= sy;
            const size_t down = (kBands - 1 - b) * words + w;
            ex = endX[down] |= ex;
            ey = endY[down] |= ey;
        }
    }
    // Every plain collider, then every trigger with the triggers after it, so
    // that each pair comes once.
    const size_t plainCandidates = scan(plain_, false, 0);
    const size_t nc = scan(triggers_, true, plainCandidates);
    pairUp(nc, plainCandidates);
}

// A group's candidates, written after the first nc; returns the new count.
size_t Triggers::scan(const Group& g, bool areTriggers, size_t nc) {
    const size_t nT = triggers_.n, words = words_;
    const size_t table = kBands * words;
    const uint64_t* startX = masks_.data();
    const uint64_t *endX = startX + table, *startY = endX + table, *endY = startY + table;
    // Room for what one collider may add: every trigger, and the two written
    // always for each word of the masks.
    const size_t room = nT + 2 * words;
    if (candidates_.size() < nc + room) candidates_.resize(2 * (nc + room));
    Candidate* out = candidates_.data();
    size_t limit = candidates_.size() - room;
    size_t found = nc;  // a local the stores below cannot touch
    auto makeRoom = [&] {
        if (found <= limit) return;
        candidates_.resize(2 * (found + room));
        out = candidates_.data();
        limit = candidates_.size() - room;
    };
    const int32_t *lx = g.lowX.data(), *hx = g.highX.data(), *ly = g.lowY.data(), *hy = g.highY.data();
    if (words == 1) {
        // First every collider's mask, then the candidates: written out by a
        // count that depends on the masks, they would each wait on a mask.
        masksOf_.resize(g.n);
        uint64_t* mask = masksOf_.data();
        for (size_t i = 0; i < g.n; ++i) {
            // A trigger's own bit and those below it go (2 << 63 is 0).
            const uint64_t after = areTriggers ? ~((uint64_t(2) << i) - 1) : ~uint64_t(0);
            mask[i] = startX[hx[i]] & endX[lx[i]] & startY[hy[i]] & endY[ly[i]] & after;
        }
        for (size_t i = 0; i < g.n; ++i) {
            makeRoom();
            found = emit(out, found, mask[i], 0, uint32_t(i));
        }
        return found;
    }
    for (size_t i = 0; i < g.n; ++i) {
        makeRoom();
        const size_t firstTrigger = areTriggers ? i + 1 : 0;
        for (size_t w = firstTrigger / 64; w < words; ++w) {
            uint64_t m = startX[size_t(hx[i]) * words + w] & endX[size_t(lx[i]) * words + w] &
                         startY[size_t(hy[i]) * words + w] & endY[size_t(ly[i]) * words + w];
            if (w == firstTrigger / 64) m &= ~((uint64_t(1) << (firstTrigger % 64)) - 1);
            found = emit(out, found, m, uint32_t(w * 64), uint32_t(i));
        }
    }
    return found;
}

// ---- the exact tests -------------------------------------------------------

namespace {
// overlaps() in two parts. First how far apart the centres may be along each
// of the four normals: the sums overlaps() makes, with each box's own half
// extents taken from its shape. Only the shapes decide them; out of line, as
// they are mostly kept from last frame.
[[gnu::noinline]] void reachesOfPair(const Box& p, const float (&pReach)[2], const Box& q, const float (&qReach)[2],
                                     float (&r)[4]) {
    const Vec2 axes[4] = {normal(p.axisX), normal(p.axisY), normal(q.axisX), normal(q.axisY)};
    for (int k = 0; k < 2; ++k) r[k] = pReach[k] + radius(q, axes[k]);
    for (int k = 0; k < 2; ++k) r[2 + k] = radius(p, axes[2 + k]) + qReach[k];
}
// Then the test, without a branch (about a third of the pairs fail, at
// random); dot(between, normal(axis)) written out for the four axes.
template <class E>
bool meets(const E& x, const E& y, const float (&r)[4]) {
    const Box &p = x.box, &q = y.box;
    const bool bounds = (p.max.x > q.min.x) & (q.max.x > p.min.x) & (p.max.y > q.min.y) & (q.max.y > p.min.y);
    const float bx = q.center.x - p.center.x, by = q.center.y - p.center.y;
    const int apart = int(std::fabs(bx * -p.axisX.y + by * p.axisX.x) >= r[0]) |
                      int(std::fabs(bx * -p.axisY.y + by * p.axisY.x) >= r[1]) |
                      int(std::fabs(bx * -q.axisX.y + by * q.axisX.x) >= r[2]) |
                      int(std::fabs(bx * -q.axisY.y + by * q.axisY.x) >= r[3]);
    return bounds && !apart;
}
uint64_t handleOf(uint32_t index, uint32_t generation) { return uint64_t(index) << 32 | generation; }
}  // namespace

// Every candidate tested, with last frame's pairs walked alongside: from them
// come the reaches while both shapes stay the same, and whether the pair was
// touching.
void Triggers::pairUp(size_t nc, size_t plainCandidates) {
    const Entry* trig = triggers_.entries.data();
    const Candidate* c = candidates_.data();
    if (pairs_.size() < nc) pairs_.resize(nc);
    nPairs_ = nc;
    plainPairs_ = plainCandidates;
    const Pair* last = lastPairs_.data();
    const Pair* end = last + lastPlainPairs_;
    const Entry* others = plain_.entries.data();
    for (size_t k = 0; k < nc; ++k) {
        if (k == plainCandidates) {  // on to the pairs found by triggers
            others = trig;
            last = lastPairs_.data() + lastPlainPairs_;
            end = lastPairs_.data() + nLastPairs_;
        }
        const Entry& x = trig[c[k].trigger];
        const Entry& y = others[c[k].other];
        Pair& p = pairs_[k];
        p.slots = uint64_t(y.index) << 32 | x.index;
        p.generations = uint64_t(y.generation) << 32 | x.generation;
        p.versions = uint64_t(y.version) << 32 | x.version;
        while (last < end && last->slots < p.slots) ++last;
        const bool known = last < end && last->slots == p.slots && last->generations == p.generations;
        if (known && x.version != 0 && y.version != 0 && last->versions == p.versions)
            std::copy(last->reach, last->reach + 4, p.reach);
        else
            reachesOfPair(x.box, shapes_[x.index].reach, y.box, shapes_[y.index].reach, p.reach);
        p.touching = meets(x, y, p.reach);
        const bool wasKnownTouching = known && last->touching;
        last += known;  // each of last frame's pairs is met once
        if (p.touching & !wasKnownTouching) began(x, y, known);
    }
}

// A pair touching now that last frame's same pair was not: told, unless it
// touched then as another pair. A pair is found again in the same place while
// both objects stay what they were, trigger or not: one that touched last
// frame touches now only as a candidate (bounds that overlap have bands that
// meet), so it is known. When some collider changed, a pair not known is
// looked up by the handles.
void Triggers::began(const Entry& x, const Entry& y, bool known) {
    const uint64_t hx = handleOf(x.index, x.generation), hy = handleOf(y.index, y.generation);
    if (!known && kindChanged_ && wasTouching({std::min(hx, hy), std::max(hx, hy)})) return;
    const Entry& first = x.seq < y.seq ? x : y;
    const Entry& second = x.seq < y.seq ? y : x;
    entered_.push_back({{first.seq, second.seq}, Obj(&engine_, first.index, first.generation),
                        Obj(&engine_, second.index, second.generation)});
}

bool Triggers::wasTouching(Key handles) {
    if (!lastTouchingMade_) {
        lastTouching_.clear();
        for (size_t k = 0; k < nLastPairs_; ++k) {
            const Pair& p = lastPairs_[k];
            if (!p.touching) continue;
            const uint64_t a = handleOf(uint32_t(p.slots), uint32_t(p.generations));
            const uint64_t b = handleOf(uint32_t(p.slots >> 32), uint32_t(p.generations >> 32));
            lastTouching_.push_back({std::min(a, b), std::max(a, b)});
        }
        std::sort(lastTouching_.begin(), lastTouching_.end());
        lastTouchingMade_ = true;
    }
    return std::binary_search(lastTouching_.begin(), lastTouching_.end(), handles);
}

}  // namespace th
