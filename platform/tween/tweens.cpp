#include "tweens.h"

#include <algorithm>
#include <cmath>

#include "../engine.h"
#include "../engine_internal.h"

namespace th {

namespace {

// Frame steps add up in floating point; a tween counts as arrived this close.
constexpr double kEps = 1e-6;
constexpr uint8_t kAllAxes = TweenRequest::X | TweenRequest::Y | TweenRequest::Z;
// A tween's path when its value cannot go straight into the object: rotations,
// and world moves of an object under a parent (otherwise the path is the axes).
constexpr uint8_t kLongWay = 0xff;
// The step asks for the object of the tween this many places on.
constexpr size_t kAhead = 8;

// Once, against the current angle: never more than half a turn the "wrong" way.
float adjustAngle(float target, float current) {
    float diff = target - current;
    if (diff < -180) return target + 360;
    if (diff > 180) return target - 360;
    return target;
}

double wrap(double clock, double period) {
    double c = std::fmod(clock, period);
    return c > period - kEps ? 0.0 : c;
}

void setAxes(Vec3& p, uint8_t axes, const float* v) {
    if (axes == kAllAxes) {
        p = {v[0], v[1], v[2]};
        return;
    }
    if (axes & TweenRequest::X) p.x = v[0];
    if (axes & TweenRequest::Y) p.y = v[1];
    if (axes & TweenRequest::Z) p.z = v[2];
}

}  // namespace

Tweens::Tweens(Engine& e) : engine_(e), seen_(e.core().treeVersion()) {}
Tweens::~Tweens() = default;

Tweens::Channel Tweens::channelOf(const TweenRequest& r) {
    switch (r.kind) {
    case TweenKind::Move: return r.isLocal ? Channel::LocalPos : Channel::WorldPos;
    case TweenKind::Scale: return Channel::Scale;
    case TweenKind::Rotate: return r.isLocal ? Channel::LocalRot : Channel::WorldRot;
    }
    return Channel::WorldPos;
}

Vec3 Tweens::read(Channel c, Obj o) const {
    switch (c) {
    case Channel::LocalPos: return o.localPosition();
    case Channel::Scale: return o.scale();
    case Channel::WorldPos: return o.position();
    case Channel::WorldRot: return {0, 0, o.rotation()};
    case Channel::LocalRot: return {0, 0, o.localRotation()};
    }
    return {};
}

// Local values, and world positions of roots, are written straight into the
// object as Obj's own setters do; rotations and world values under a parent
// go the long way. Whether an object is a root stands with the tree version.
void Tweens::aim(Hot& h, const Cold& c, ObjectData* d) {
    h.dst = c.channel == Channel::Scale ? &d->localScale : &d->localPos;
    const bool straight = c.channel == Channel::LocalPos || c.channel == Channel::Scale ||
                          (c.channel == Channel::WorldPos && d->parent == kNoIndex);
    h.path = straight ? c.axes : kLongWay;
}

inline void Tweens::put(const Hot& h, const Cold& c, const float* v) {
    if (h.path != kLongWay) [[likely]]
        setAxes(*h.dst, h.path, v);
    else
        putSlow(c, v);
}

void Tweens::putSlow(const Cold& c, const float* v) {
    Obj o(&engine_, c.index, c.gen);
    if (c.channel == Channel::WorldPos) {  // under a parent
        Vec3 p = o.position();
        setAxes(p, c.axes, v);
        o.setPosition(p);
    } else if (c.axes & TweenRequest::Z) {
        if (c.channel == Channel::WorldRot) o.setRotation(v[2]);
        else o.data()->localRot = normalizeDegrees(v[2]);
    }
}

uint32_t Tweens::newInfo() {
    if (!freeInfos_.empty()) {
        uint32_t i = freeInfos_.back();
        freeInfos_.pop_back();
        return i;
    }
    infos_.emplace_back();
    return uint32_t(infos_.size() - 1);
}

void Tweens::retire(Hot& h, Cold& c) {
    c.mode = Mode::Done;
    h.endU = -INFINITY;
    freeInfos_.push_back(c.info);
    anyDone_ = true;
}

void Tweens::complete(Hot& h, Cold& c) {
    Info& in = infos_[c.info];
    bool calls = c.loop == Loop::None && !in.req.method.empty();
    std::string method;
    Obj target;
    if (calls) {
        method = std::move(in.req.method);
        target = in.req.methodTarget;
    }
    // Retired first: the completion may request the very same tween again.
    retire(h, c);
    if (calls) engine_.callMethod(target, method);
}

void Tweens::add(const TweenRequest& r) {
    if (r.object.engine() != &engine_) return;
    ObjectData* d = r.object.data();
    if (!d) return;

    uint32_t id = newInfo();
    Info& in = infos_[id];
    in.req = r;
    in.born = engine_.frameCount();
    TweenRequest& q = in.req;
    if (!(q.wait > 0)) q.wait = 0;
    if (!q.bySpeed && !(q.seconds > 0)) q.seconds = 0;
    if (q.bySpeed && !(q.unitsPerSecond > 0))
        engine_.log().warn("tween on '" + d->name + "': speed must be above zero; it ends at once");

    Hot h;
    Cold c;
    c.index = r.object.index();
    c.gen = r.object.generation();
    c.info = id;
    c.loop = q.looping;
    c.channel = channelOf(q);
    c.axes = q.kind == TweenKind::Rotate ? uint8_t(q.axes & TweenRequest::Z) : q.axes;
    aim(h, c, d);
    h.curve = q.curve;
    h.start = q.wait;

    if (q.dir == TweenDir::From) {
        in.home = read(c.channel, r.object);
        const float v[3] = {q.values.x, q.values.y, q.values.z};
        put(h, c, v);
    }
    if (q.wait > 0) {
        incoming_.push(h, c);
        return;
    }
    switch (start(h, c)) {
    case Start::Dropped: retire(h, c); return;
    case Start::Ended: complete(h, c); return;
    case Start::Running: incoming_.push(h, c); return;
    }
}

Tweens::Start Tweens::start(Hot& h, Cold& c) {
    const TweenRequest& q = infos_[c.info].req;
    for (List* list : {&live_, &incoming_})
        for (size_t i = 0; i < list->size(); ++i) {
            Cold& other = list->cold[i];
            if (&other == &c || !other.running() || other.index != c.index || other.gen != c.gen) continue;
            const TweenRequest& oq = infos_[other.info].req;
            if (oq.kind != q.kind || oq.dir != q.dir) continue;
            if (oq == q) return Start::Dropped;
            retire(list->hot[i], other);
        }

    Obj o(&engine_, c.index, c.gen);
    const Vec3 cur = read(c.channel, o);
    const Vec3 end = q.dir == TweenDir::To ? q.values : infos_[c.info].home;
    const Vec3 begin = q.dir == TweenDir::To ? cur : q.values;
    const float b[3] = {begin.x, begin.y, begin.z}, e[3] = {end.x, end.y, end.z}, cu[3] = {cur.x, cur.y, cur.z};
    for (int k = 0; k < 3; ++k) {
        bool given = c.axes & (1 << k);
        h.from[k] = given ? b[k] : cu[k];
        h.to[k] = given ? e[k] : cu[k];
    }
    if (q.kind == TweenKind::Rotate) {
        // The angle the engine reports: where a "from" was put, or where a "to" stands.
        if (q.dir == TweenDir::From) h.from[2] = normalizeDegrees(h.from[2]);
        h.to[2] = adjustAngle(h.to[2], h.from[2]);
    }

    double duration = q.seconds;
    if (q.bySpeed) {
        double dist2 = 0;
        for (int k = 0; k < 3; ++k)
            if (c.axes & (1 << k)) dist2 += double(h.to[k] - h.from[k]) * double(h.to[k] - h.from[k]);
        duration = q.unitsPerSecond > 0 ? std::sqrt(dist2) / q.unitsPerSecond : 0;
    }
    if (duration <= kEps) {
        put(h, c, h.to);
        return Start::Ended;
    }
    h.inv = float(1.0 / duration);
    c.mode = c.loop == Loop::Restart ? Mode::Restart : c.loop == Loop::PingPong ? Mode::PingPong : Mode::Once;
    // Never above the float just below 1, so long tweens arrive in their frame too.
    // Loops take the long way every step.
    h.endU = c.mode == Mode::Once ? std::min(float(1.0 - kEps / duration), 1.0f - 0x1p-23f) : -INFINITY;
    return Start::Running;
}

// Everything but a running one-shot short of its end: a delay running out,
// arrival, and loops. Gives the point on the curve, or false when there is
// nothing to write this frame.
bool Tweens::phase(Hot& h, Cold& c, float& u) {
    if (c.mode == Mode::Done) return false;
    double clock = now_ - h.start;
    if (c.mode == Mode::Waiting) {
        if (clock < -kEps) return false;
        switch (start(h, c)) {
        case Start::Dropped: retire(h, c); return false;
        case Start::Ended: complete(h, c); return false;
        case Start::Running: break;
        }
        if (clock < 0) {
            clock = 0;
            h.start = now_;
        }
    }
    u = float(clock) * h.inv;
    if (c.mode == Mode::Once) {
        if (u < h.endU) return true;
        put(h, c, h.to);
        complete(h, c);
        return false;
    }
    const double dur = 1.0 / double(h.inv);
    const double period = c.mode == Mode::Restart ? dur : 2 * dur;
    if (clock >= period - kEps) {
        clock = wrap(clock, period);
        h.start = now_ - clock;
        u = float(clock) * h.inv;
    }
    if (u > 1) u = 2 - u;  // ping-pong's way back plays the curve backwards
    return true;
}

void Tweens::stop(Obj o) {
    if (o.engine() != &engine_) return;
    for (List* list : {&live_, &incoming_})
        for (size_t i = 0; i < list->size(); ++i) {
            Cold& c = list->cold[i];
            if (c.mode != Mode::Done && c.index == o.index() && c.gen == o.generation()) retire(list->hot[i], c);
        }
}

void Tweens::enter(const Hot& h, const Cold& c) {
    ObjectData* d = engine_.core().data(c.index, c.gen);
    if (!d) {
        freeInfos_.push_back(c.info);  // its object is gone: ends without a word
        return;
    }
    live_.push(h, c);
    Hot& in = live_.hot.back();
    aim(in, c, d);
    in.start += now_;
}

void Tweens::step(float dt) {
    const uint64_t frame = engine_.frameCount();
    // Objects are looked at again only when the engine has destroyed or
    // re-parented any since the last look; then every tween's is, in this step.
    bool check = engine_.core().treeVersion() != seen_;
    seen_ = engine_.core().treeVersion();

    // Requests from before this frame play from this step on; this frame's
    // own requests (and those its completions make) wait for the next one.
    if (incoming_.size()) {
        size_t keep = 0;
        for (size_t i = 0; i < incoming_.size(); ++i) {
            const Cold& c = incoming_.cold[i];
            if (c.mode == Mode::Done) continue;
            if (infos_[c.info].born < frame) {
                enter(incoming_.hot[i], c);
            } else {
                incoming_.hot[keep] = incoming_.hot[i];
                incoming_.cold[keep++] = c;
            }
        }
        incoming_.resize(keep);
    }
    now_ += dt;
    const double now = now_;

    // Completions may add (to incoming_), stop or destroy: live_ keeps its
    // size and place until the loop is over, and entries are only marked.
    const size_t n = live_.size();
    Hot* const hot = live_.hot.data();
    Cold* const cold = live_.cold.data();
    for (size_t i = 0; i < n; ++i) {
        Hot& h = hot[i];
        // The object's line a few tweens on, for writing: the scene objects
        // lie far apart, and waiting for each of them is most of a step.
        // (Only an address: an ended tween's may be stale, which is harmless.)
        if (i + kAhead < n) __builtin_prefetch(hot[i + kAhead].dst, 1);
        if (check) [[unlikely]] {
            if (cold[i].mode == Mode::Done) continue;
            ObjectData* d = engine_.core().data(cold[i].index, cold[i].gen);
            if (!d) {
                retire(h, cold[i]);  // its object is gone: ends without a word
                continue;
            }
            aim(h, cold[i], d);
        }
        float u = float(now - h.start) * h.inv;
        if (u >= h.endU) [[unlikely]] {
            const bool write = phase(h, cold[i], u);
            // A completion may have destroyed or re-parented objects: the
            // rest of this step looks again, and so does the next one.
            if (engine_.core().treeVersion() != seen_) check = true;
            if (!write) continue;
        }
        const float e = ease(h.curve, u), k = 1 - e;
        const float v[3] = {h.from[0] * k + h.to[0] * e, h.from[1] * k + h.to[1] * e, h.from[2] * k + h.to[2] * e};
        put(h, cold[i], v);
    }

    if (anyDone_) {
        anyDone_ = false;
        size_t keep = 0;
        for (size_t i = 0; i < n; ++i)
            if (cold[i].mode != Mode::Done) {
                hot[keep] = hot[i];
                cold[keep++] = cold[i];
            }
        live_.resize(keep);
    }
    for (size_t i = 0; i < incoming_.size(); ++i)
        if (incoming_.cold[i].mode != Mode::Done) enter(incoming_.hot[i], incoming_.cold[i]);
    incoming_.resize(0);
}

size_t Tweens::count() const {
    size_t n = 0;
    for (const List* list : {&live_, &incoming_})
        for (const Cold& c : list->cold)
            if (c.mode != Mode::Done && engine_.core().data(c.index, c.gen)) ++n;
    return n;
}

size_t Tweens::count(Obj o) const {
    if (o.engine() != &engine_ || !o.alive()) return 0;
    size_t n = 0;
    for (const List* list : {&live_, &incoming_})
        for (const Cold& c : list->cold)
            if (c.mode != Mode::Done && c.index == o.index() && c.gen == o.generation()) ++n;
    return n;
}

void tween(const TweenRequest& r) {
    if (Engine* e = r.object.engine()) e->tweens().add(r);
}

void stopTweens(Obj o) {
    if (Engine* e = o.engine()) e->tweens().stop(o);
}

}  // namespace th
