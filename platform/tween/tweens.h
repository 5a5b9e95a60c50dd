#pragma once
// Tweens: every movement, pulse, spin and fade of the game. A scene behaviour
// writes one request per line, e.g.
//   tween(Tw::moveTo(next).x(3.79f).y(-2.59f).time(1).onComplete("", self));
//   tween(Tw::scaleTo(next).x(1.4f).y(1.2f).time(0.9f).ease(Ease::InBounce).loop(Loop::PingPong));
//   tween(Tw::rotateTo(tick).z(-1440).time(100).loop(Loop::Restart));
//   stopTweens(next);
//
// How requests behave:
// - Only the axes given change. Moves act on the world position, or on the
//   local position with local(); scales on the local scale; rotations on the
//   world angle about z (local() makes it the local angle). Rotations read z only.
// - "to" runs from where the object stands when the tween starts; "from" puts
//   the object at the given values at once, in the request's own frame even
//   with a delay, and plays back to where it stood at the request.
// - A request starts once its delay has passed. Starting, it replaces a running
//   tween of the same kind and direction on the same object if any entry of the
//   two requests differs; if all are equal it is dropped and the running one
//   goes on. Waiting requests take no part in this until they start.
// - A rotation target is adjusted once against the current angle a (0 <= a < 360):
//   target - a below -180 runs to target + 360, above 180 to target - 360.
// - speed(s) makes the duration the distance between the start and end values
//   (over the axes given) divided by s.
// - Restart loops jump back to the start value each cycle; ping-pong plays to
//   the end and back. Neither ever ends or calls its completion. Loops play
//   at the engine's loop pace (calm motion slows them), taken as they start.
// - In calm motion a curve that overshoots or bounces plays as the sine curve
//   of the same direction (calmEase), with the same duration and end.
// - A zero duration applies the end values at once and calls the completion
//   (loops too end at once, without one). Without a delay that happens inside
//   the request call itself. A speed of zero or less is a faulty request: it
//   is logged and ends at once the same way.
// - Tweens keep running while their object is inactive.
// - The request's frame adds no time: a one-second tween requested in frame N
//   ends in the frame one second of game time later.
// - Completions are called by method name, on every behaviour of the target
//   that has it, from the tween phase of the frame (or from the request, see
//   zero durations). A stopped, replaced or dropped tween, or one whose object
//   is destroyed, ends without one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../object.h"
#include "ease.h"

namespace th {

class Engine;

enum class TweenKind : uint8_t { Move, Scale, Rotate };
enum class TweenDir : uint8_t { To, From };
enum class Loop : uint8_t { None, Restart, PingPong };

// One request, as a value. Two requests are equal, for replacement, when every
// member is: a request without callback keys differs from one that names an
// empty method on a target.
struct TweenRequest {
    enum Axis : uint8_t { X = 1, Y = 2, Z = 4 };

    Obj object;
    TweenKind kind = TweenKind::Move;
    TweenDir dir = TweenDir::To;
    Vec3 values{};
    uint8_t axes = 0;  // the axes given
    bool isLocal = false;
    bool bySpeed = false;
    float seconds = 1;         // duration when not by speed
    float unitsPerSecond = 0;  // when by speed (degrees per second for rotations)
    float wait = 0;            // delay in seconds
    Ease curve = Ease::Linear;
    Loop looping = Loop::None;
    std::string method;  // completion; empty calls nothing
    Obj methodTarget;

    TweenRequest& x(float v) { return axis(X, values.x, v); }
    TweenRequest& y(float v) { return axis(Y, values.y, v); }
    TweenRequest& z(float v) { return axis(Z, values.z, v); }
    TweenRequest& xy(float vx, float vy) { return x(vx).y(vy); }
    TweenRequest& xyz(Vec3 v) { return x(v.x).y(v.y).z(v.z); }
    TweenRequest& local(bool on = true) { isLocal = on; return *this; }
    TweenRequest& time(float s) { bySpeed = false; seconds = s; unitsPerSecond = 0; return *this; }
    TweenRequest& speed(float u) { bySpeed = true; unitsPerSecond = u; seconds = 0; return *this; }
    TweenRequest& delay(float s) { wait = s; return *this; }
    TweenRequest& ease(Ease e) { curve = e; return *this; }
    TweenRequest& loop(Loop l) { looping = l; return *this; }
    TweenRequest& onComplete(std::string name, Obj target) {
        method = std::move(name);
        methodTarget = target;
        return *this;
    }

    friend bool operator==(const TweenRequest&, const TweenRequest&) = default;

private:
    TweenRequest& axis(uint8_t bit, float& slot, float v) {
        slot = v;
        axes |= bit;
        return *this;
    }
};

// Starting points of a request, one per kind and direction.
namespace Tw {
inline TweenRequest make(Obj o, TweenKind k, TweenDir d) {
    TweenRequest r;
    r.object = o;
    r.kind = k;
    r.dir = d;
    return r;
}
inline TweenRequest moveTo(Obj o) { return make(o, TweenKind::Move, TweenDir::To); }
inline TweenRequest moveFrom(Obj o) { return make(o, TweenKind::Move, TweenDir::From); }
inline TweenRequest scaleTo(Obj o) { return make(o, TweenKind::Scale, TweenDir::To); }
inline TweenRequest scaleFrom(Obj o) { return make(o, TweenKind::Scale, TweenDir::From); }
inline TweenRequest rotateTo(Obj o) { return make(o, TweenKind::Rotate, TweenDir::To); }
inline TweenRequest rotateFrom(Obj o) { return make(o, TweenKind::Rotate, TweenDir::From); }
}  // namespace Tw

class Tweens {
public:
    explicit Tweens(Engine& e);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // A request on a destroyed (or never found) object does nothing.
    void add(const TweenRequest& r);
    // Ends every tween of the object, waiting ones too; it keeps its values.
    void stop(Obj o);
    // Once a frame, in the tween phase.
    void step(float dt);
    // Live tweens (waiting ones included), of all objects or of one.
    size_t count() const;
    size_t count(Obj o) const;

private:
    // Once, Restart and PingPong are running; Waiting counts down its delay.
    enum class Mode : uint8_t { Once, Restart, PingPong, Waiting, Done };
    enum class Channel : uint8_t { LocalPos, Scale, WorldPos, WorldRot, LocalRot };
    enum class Start : uint8_t { Dropped, Ended, Running };

    // One tween as the step sees it.
    struct Live {
        uint32_t index = 0, gen = 0;  // the object's handle
        uint32_t info = 0;            // into infos_
        double start = 0;             // step clock at which it plays from 0 (in incoming_: its delay)
        float inv = 0;                // 1 / duration
        float endU = 0;               // a one-shot has arrived once clock * inv reaches this
        float from[3]{}, to[3]{};
        Mode mode = Mode::Waiting;
        Loop loop = Loop::None;
        Ease curve = Ease::Linear;
        Channel channel = Channel::WorldPos;
        uint8_t axes = 0;
        bool running() const { return mode <= Mode::PingPong; }
    };
    // What a start, a replacement or a completion needs.
    struct Info {
        TweenRequest req;
        Vec3 home{};        // "from": where the object stood at the request
        uint64_t born = 0;  // engine frame of the request
    };

    Start start(Live& t);
    bool phase(Live& t, ObjectData& d, float& u);
    void retire(Live& t);
    void complete(Live& t);  // retires it, then calls its completion (if any)
    void enter(Live t);      // from incoming_ into live_
    uint32_t newInfo();
    Vec3 read(Channel c, Obj o) const;
    void put(const Live& t, ObjectData& d, const float* v);
    static Channel channelOf(const TweenRequest& r);

    Engine& engine_;
    std::vector<Live> live_;
    std::vector<Live> incoming_;  // requested since the last step
    std::vector<Info> infos_;
    std::vector<uint32_t> freeInfos_;
    double now_ = 0;  // the step clock: game time the tweens have played
    bool anyDone_ = false;
};

// Conveniences for game code: the request's own engine runs it.
void tween(const TweenRequest& r);
void stopTweens(Obj o);

}  // namespace th
