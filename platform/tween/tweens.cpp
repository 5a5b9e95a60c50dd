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

Tweens::Tweens(Engine& e) : engine_(e) {}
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
// go through the setters.
void Tweens::put(const Live& t, ObjectData& d, const float* v) {
    Obj o(&engine_, t.index, t.gen);
    switch (t.channel) {
    case Channel::Scale: setAxes(d.localScale, t.axes, v); return;
    case Channel::LocalPos: setAxes(d.localPos, t.axes, v); return;
    case Channel::WorldPos:
        if (d.parent == kNoIndex) {
            setAxes(d.localPos, t.axes, v);
        } else {
            Vec3 p = o.position();
            setAxes(p, t.axes, v);
            o.setPosition(p);
        }
        return;
    case Channel::WorldRot:
        if (t.axes & TweenRequest::Z) o.setRotation(v[2]);
        return;
    case Channel::LocalRot:
        if (t.axes & TweenRequest::Z) d.localRot = normalizeDegrees(v[2]);
        return;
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

void Tweens::retire(Live& t) {
    t.mode = Mode::Done;
    freeInfos_.push_back(t.info);
    anyDone_ = true;
}

void Tweens::complete(Live& t) {
    Info& in = infos_[t.info];
    bool calls = t.loop == Loop::None && !in.req.method.empty();
    std::string method;
    Obj target;
    if (calls) {
        method = std::move(in.req.method);
        target = in.req.methodTarget;
    }
    // Retired first: the completion may request the very same tween again.
    retire(t);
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

    Live t;
    t.index = r.object.index();
    t.gen = r.object.generation();
    t.info = id;
    t.curve = engine_.calm() ? calmEase(q.curve) : q.curve;  // calm motion: nothing springs past its place
    t.loop = q.looping;
    t.channel = channelOf(q);
    t.axes = q.kind == TweenKind::Rotate ? uint8_t(q.axes & TweenRequest::Z) : q.axes;
    t.start = q.wait;

    if (q.dir == TweenDir::From) {
        in.home = read(t.channel, r.object);
        const float v[3] = {q.values.x, q.values.y, q.values.z};
        put(t, *d, v);
    }
    if (q.wait > 0) {
        incoming_.push_back(t);
        return;
    }
    switch (start(t)) {
    case Start::Dropped: retire(t); return;
    case Start::Ended: complete(t); return;
    case Start::Running: incoming_.push_back(t); return;
    }
}

Tweens::Start Tweens::start(Live& t) {
    const TweenRequest& q = infos_[t.info].req;
    for (auto* list : {&live_, &incoming_})
        for (Live& other : *list) {
            if (&other == &t || !other.running() || other.index != t.index || other.gen != t.gen) continue;
            const TweenRequest& oq = infos_[other.info].req;
            if (oq.kind != q.kind || oq.dir != q.dir) continue;
            if (oq == q) return Start::Dropped;
            retire(other);
        }

    Obj o(&engine_, t.index, t.gen);
    const Vec3 cur = read(t.channel, o);
    const Vec3 end = q.dir == TweenDir::To ? q.values : infos_[t.info].home;
    const Vec3 begin = q.dir == TweenDir::To ? cur : q.values;
    const float b[3] = {begin.x, begin.y, begin.z}, e[3] = {end.x, end.y, end.z}, c[3] = {cur.x, cur.y, cur.z};
    for (int k = 0; k < 3; ++k) {
        bool given = t.axes & (1 << k);
        t.from[k] = given ? b[k] : c[k];
        t.to[k] = given ? e[k] : c[k];
    }
    if (q.kind == TweenKind::Rotate) {
        // The angle the engine reports: where a "from" was put, or where a "to" stands.
        if (q.dir == TweenDir::From) t.from[2] = normalizeDegrees(t.from[2]);
        t.to[2] = adjustAngle(t.to[2], t.from[2]);
    }

    double duration = q.seconds;
    if (q.bySpeed) {
        double dist2 = 0;
        for (int k = 0; k < 3; ++k)
            if (t.axes & (1 << k)) dist2 += double(t.to[k] - t.from[k]) * double(t.to[k] - t.from[k]);
        duration = q.unitsPerSecond > 0 ? std::sqrt(dist2) / q.unitsPerSecond : 0;
    }
    if (t.loop != Loop::None) duration /= double(engine_.loopPace());
    if (duration <= kEps) {
        put(t, *o.data(), t.to);
        return Start::Ended;
    }
    t.inv = float(1.0 / duration);
    // Never above the float just below 1, so long tweens arrive in their frame too.
    t.endU = std::min(float(1.0 - kEps / duration), 1.0f - 0x1p-23f);
    t.mode = t.loop == Loop::Restart ? Mode::Restart : t.loop == Loop::PingPong ? Mode::PingPong : Mode::Once;
    return Start::Running;
}

// Everything but a running one-shot short of its end: a delay running out,
// arrival, and loops. Gives the point on the curve, or false when there is
// nothing to write this frame.
bool Tweens::phase(Live& t, ObjectData& d, float& u) {
    double clock = now_ - t.start;
    if (t.mode == Mode::Waiting) {
        if (clock < -kEps) return false;
        switch (start(t)) {
        case Start::Dropped: retire(t); return false;
        case Start::Ended: complete(t); return false;
        case Start::Running: break;
        }
        if (clock < 0) {
            clock = 0;
            t.start = now_;
        }
    }
    u = float(clock) * t.inv;
    if (t.mode == Mode::Once) {
        if (u < t.endU) return true;
        put(t, d, t.to);
        complete(t);
        return false;
    }
    const double dur = 1.0 / double(t.inv);
    const double period = t.mode == Mode::Restart ? dur : 2 * dur;
    if (clock >= period - kEps) {
        clock = wrap(clock, period);
        t.start = now_ - clock;
        u = float(clock) * t.inv;
    }
    if (u > 1) u = 2 - u;  // ping-pong's way back plays the curve backwards
    return true;
}

void Tweens::stop(Obj o) {
    if (o.engine() != &engine_) return;
    for (auto* list : {&live_, &incoming_})
        for (Live& t : *list)
            if (t.mode != Mode::Done && t.index == o.index() && t.gen == o.generation()) retire(t);
}

// From incoming_ into live_: its clock starts at this step's.
void Tweens::enter(Live t) {
    t.start += now_;
    live_.push_back(t);
}

void Tweens::step(float dt) {
    const uint64_t frame = engine_.frameCount();
    // Requests from before this frame play from this step on; this frame's
    // own requests (and those its completions make) wait for the next one.
    size_t keep = 0;
    for (const Live& t : incoming_) {
        if (t.mode == Mode::Done) continue;
        if (infos_[t.info].born < frame) enter(t);
        else incoming_[keep++] = t;
    }
    incoming_.resize(keep);
    now_ += dt;

    // Completions may add (to incoming_), stop or destroy: live_ keeps its
    // size and place until the loop is over, and entries are only marked.
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Live& t = live_[i];
        if (t.mode == Mode::Done) continue;
        ObjectData* d = engine_.core().data(t.index, t.gen);
        if (!d) {
            retire(t);  // its object is gone: ends without a word
            continue;
        }
        float u = float(now_ - t.start) * t.inv;
        if (t.mode != Mode::Once || u >= t.endU) [[unlikely]]
            if (!phase(t, *d, u)) continue;
        const float e = ease(t.curve, u), k = 1 - e;
        const float v[3] = {t.from[0] * k + t.to[0] * e, t.from[1] * k + t.to[1] * e, t.from[2] * k + t.to[2] * e};
        put(t, *d, v);
    }

    if (anyDone_) {
        anyDone_ = false;
        std::erase_if(live_, [](const Live& t) { return t.mode == Mode::Done; });
    }
    for (const Live& t : incoming_)
        if (t.mode != Mode::Done) enter(t);
    incoming_.clear();
}

size_t Tweens::count() const {
    size_t n = 0;
    for (auto* list : {&live_, &incoming_})
        for (const Live& t : *list)
            if (t.mode != Mode::Done && engine_.core().data(t.index, t.gen)) ++n;
    return n;
}

size_t Tweens::count(Obj o) const {
    if (o.engine() != &engine_ || !o.alive()) return 0;
    size_t n = 0;
    for (auto* list : {&live_, &incoming_})
        for (const Live& t : *list)
            if (t.mode != Mode::Done && t.index == o.index() && t.gen == o.generation()) ++n;
    return n;
}

void tween(const TweenRequest& r) {
    if (Engine* e = r.object.engine()) e->tweens().add(r);
}

void stopTweens(Obj o) {
    if (Engine* e = o.engine()) e->tweens().stop(o);
}

}  // namespace th
