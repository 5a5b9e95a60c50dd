#pragma once
// The drag family: the mechanics every draggable thing in the game shares.
//
// A draggable thing is a scene object with a sprite, a collider (the engine
// reports pointer events only over one) and exactly one drag behaviour. The
// family has nine classes: the generic `Drag` (reduced form, below) and one
// scene class per use: s1_drag, s2_drag, s3_dec, s3_drag, s4_drag, s5_drag,
// s6_drag, mini_drag. The scene classes are separate classes (none derives
// from another) that all derive from `SceneDrag` here and override only the
// hooks where their scene departs. A scene's drag class should read like its
// scene's rules, not repeat what is below.
//
// Fields (every scene class, in this order):
//   screenPoint  private, never written: only its z (0) is read, as the depth
//                of the screen-to-world conversion.
//   offset       private: object's world position minus the pointer's world
//                point, taken at press.
//   ActionDownEvent / ActionMoveEvent / ActionUpEvent
//                multicast events without arguments, raised at the end of the
//                press, of each drag frame and of the release, and only when
//                someone has subscribed (nothing in the game does).
//   Pos          home position, recorded when the behaviour starts (world
//                position; mini_drag overrides recordHome() for its local one).
//   sort         the sprite's sorting order recorded at the same moment.
//   o            an object reference no drag class reads or writes.
// `Drag` has only screenPoint, offset and the three events.
//
// Home recording (start()): recordHome(): Pos := world position, sort :=
//   sprite order. A behaviour added at run time starts in the next frame,
//   before any pointer event reaches it, so a piece tweened to its waiting
//   point records that point.
//
// Press (onPointerDown, final):
//   beforeGrip()    hook; before the grip (s3_dec shows its hint here)
//   grip()          offset := position - pointer world point
//   lift()          sprite order := 400 while held
//   pressSteps()    hook, then ActionDownEvent
// Drag (onPointerDrag, final; every held frame, moving or resting):
//   follow()        position := (pointer + offset).xy with z forced to 0
//   dragTest()      hook (place_sprites(own name, targetName()) for the
//                   placing classes), then ActionMoveEvent
// Release (onPointerUp, final; not called once a placement removed the class):
//   releaseSteps() hook, default:
//     showCursor()
//     afterCursor()   hook (the pulsing classes hide their target here)
//     restoreSort()   when restoresSort()
//     putAt(releasePoint()); releasePoint() defaults to Pos, the
//                     fixed-point classes return their point (z 0)
//     releaseExtras() hook
//   then ActionUpEvent.
//   A class whose order departs (s3_drag, s4_drag, mini_drag) overrides
//   releaseSteps() whole, built from the same step functions.
//
// place_sprites(first, second): looks both up by name, each time, and passes
//   only inside the OPEN square of half-width 0.4 around the second object:
//   first.x > second.x - 0.4 && first.x < second.x + 0.4, the same on y.
//   Exactly 0.4 away on either axis fails. On a pass, placement(first, second)
//   runs, in the drag frame itself: the pointer may still be down.
//
// Standard placement (placement()'s default), with the per-scene exceptions as
// hooks:
//   1. takeOffPointer(): the first object's drag behaviour is removed (so this
//      gesture gets no release steps); also its collider when
//      placementRemovesCollider() (s1_drag).
//   2. first hidden            3. second := placedTargetColor() (shown; s3_dec hides)
//   4. lowerOrder(): own sprite order - 50 (400 while held -> 350)
//   5. burst(second): "f111", "f222", "f333" take second's LOCAL position and play
//   6. "pop" plays, then afterPop() hook (s3_dec hides "ii")
//   7. first hidden again      8. every tween on second stops (ends its pulse)
//   9. controllerStep(first): the scene's controller is told (s1 move, ...).
//   A class with a placement of its own (s2_drag) overrides placement() and
//   composes it from the same step functions.
//
// Target pulse (s1_drag, s2_drag, s5_drag press): targetPulse(): the target
//   (own name + "a", rebuilt at each use: target()) goes faint (alpha 0.3) and
//   pulses: scale to x 1.1, y 1, 0.9 s, ease-in bounce, ping-pong, no callback.
//
// Faults: a missing object is the scene's fault; find() logs it once and the
// handle is "nothing", so the step does nothing and the game goes on.
//
// Writing a new member:
//   class s9_drag : public game::SceneDrag {
//   public:
//       static void describe(th::ClassBuilder<s9_drag>& c) { describeFamily(c); }
//   protected:
//       void pressSteps() override { targetPulse(); }
//       void dragTest() override { place_sprites(name(), targetName()); }
//       void afterCursor() override { hideTarget(); }
//       th::Vec3 releasePoint() override { return {3.92f, -2.47f, 0}; }
//       void controllerStep(th::Obj) override { ... call the controller ... }
//   };
// and register it with registry.add<s9_drag>("s9_drag").
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace game {

// A multicast notification without arguments.
class DragEvent {
public:
    using Handler = std::function<void()>;
    // Returns a token for unsubscribe().
    int subscribe(Handler handler);
    void unsubscribe(int token);
    bool subscribed() const { return !handlers_.empty(); }
    // Calls every handler, in subscription order, when there is any. A handler
    // may subscribe or unsubscribe while it runs.
    void raise() const;

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

// Grip and follow, shared by `Drag` and the scene classes.
class DragGrip : public th::Behaviour {
public:
    DragEvent ActionDownEvent;
    DragEvent ActionMoveEvent;
    DragEvent ActionUpEvent;

    const th::Vec3& gripOffset() const { return offset; }

protected:
    // The pointer's world point at depth screenPoint.z (follow() and grip() use it).
    th::Vec3 pointerWorld();
    void grip();        // remembers where on the object the finger took it
    void follow();      // the object follows the finger
    void showCursor();  // the pointer shows again on release

private:
    th::Vec3 screenPoint{};
    th::Vec3 offset{};
};

// The generic drag: follows the pointer and stays wherever it is released.
// No sort change, no test, no return.
class Drag final : public DragGrip {
public:
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
};

// The skeleton of the eight scene classes.
class SceneDrag : public DragGrip {
public:
    th::Vec3 Pos{};
    int sort = 0;
    th::Obj o;

    void start() override { recordHome(); }
    void onPointerDown() final;
    void onPointerDrag() final;
    void onPointerUp() final;

    // Proximity test and placement (see the top of this file).
    void place_sprites(const std::string& first_object, const std::string& second_object);
    void inn() {}

    // An object whose exit begins is let go of: when a finger holds it, its
    // release runs now, as if the finger had lifted, and the rest of that
    // gesture moves nothing. Call it before the exit's tween, so the object
    // leaves as it does when the child let go in time.
    static void letGo(th::Obj obj);

    // The fields and methods every scene class shows to scene files; call it
    // from the class's own describe().
    template <class T>
    static void describeFamily(th::ClassBuilder<T>& c) {
        c.field("Pos", static_cast<th::Vec3 T::*>(&SceneDrag::Pos))
            .field("sort", static_cast<int T::*>(&SceneDrag::sort))
            .field("o", static_cast<th::Obj T::*>(&SceneDrag::o))
            .method("inn", static_cast<void (T::*)()>(&SceneDrag::inn));
    }

    static constexpr int kHeldOrder = 400;
    static constexpr float kReach = 0.4f;  // half-width of the placement square

protected:
    // ---- hooks -------------------------------------------------------------
    virtual void recordHome();
    virtual void beforeGrip() {}
    virtual void pressSteps() {}
    virtual void dragTest() {}
    virtual void releaseSteps();
    virtual void afterCursor() {}
    virtual bool restoresSort() const { return true; }
    virtual th::Vec3 releasePoint() { return Pos; }
    virtual void releaseExtras() {}
    virtual void placement(th::Obj first, th::Obj second);
    virtual bool placementRemovesCollider() const { return false; }
    virtual th::Color placedTargetColor() const { return th::kShown; }
    virtual void afterPop() {}
    // The placement's last step: tells the scene's controller. Every class
    // that calls place_sprites overrides it.
    virtual void controllerStep(th::Obj /*first*/) {}

    // ---- step functions ------------------------------------------------------
    const std::string& name() const { return object().name(); }
    std::string targetName() const { return name() + "a"; }
    th::Obj target() const { return find(targetName()); }
    void lift();                    // drawn above everything while held
    void restoreSort();             // back to its own drawing order
    void putAt(th::Vec3 world);     // where it rests after the release
    void targetPulse();             // faint target, scale pulse
    void hideTarget();
    void takeOffPointer(th::Obj first, bool alsoCollider);
    void lowerOrder();
    void burst(th::Obj second);
    void playSound(const char* soundObject) const;
    static void setColor(th::Obj obj, th::Color c);

private:
    bool held_ = false;  // between a press and its release (or letGo)
};

}  // namespace game
