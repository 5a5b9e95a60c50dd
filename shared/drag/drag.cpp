/*
 * Moves an object with the pointer and runs a fixed order of steps around each gesture, which
 * scene classes adjust by overriding single steps. A press records the distance to the pointer and
 * raises the sprite, a drag frame follows and then tests, and a release puts the object back. A
 * test that finds the piece near its target goes on to placement, which takes the drag off the
 * piece. recordHome has to run before the first press, since lift overwrites the order it saves.
 */
#include "drag.h"

#include "platform/input/input.h"
#include "platform/tween/tweens.h"

namespace game {

using th::Obj;
using th::Vec3;

// ---- DragEvent --------------------------------------------------------------

int DragEvent::subscribe(Handler handler) {
    int token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void DragEvent::unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

// A handler removed during the raise is still called from the copy, and one added waits for the
// next raise.
void DragEvent::raise() const {
    if (handlers_.empty()) return;
    auto copy = handlers_;  // a handler may change the list
    for (auto& [token, fn] : copy)
        if (fn) fn();
}

// ---- DragGrip ---------------------------------------------------------------

Vec3 DragGrip::pointerWorld() {
    auto& in = engine().input();
    th::Vec2 s = in.pointerScreen();
    return in.camera().screenToWorld({s.x, s.y, screenPoint.z});
}

void DragGrip::grip() {
    Vec3 p = object().position();
    // Keeping this distance stops the object jumping to the pointer: held at x 2 by a pointer at
    // 1.5 the offset is 0.5, so a pointer at 3 puts it at 3.5.
    offset = p - pointerWorld();
}

void DragGrip::follow() {
    Vec3 w = pointerWorld();
    object().setPosition({w.x + offset.x, w.y + offset.y, 0});
}

void DragGrip::showCursor() { engine().services().setCursorVisible(true); }

// ---- Drag -------------------------------------------------------------------

void Drag::onPointerDown() {
    grip();
    ActionDownEvent.raise();
}

void Drag::onPointerDrag() {
    follow();
    ActionMoveEvent.raise();
}

void Drag::onPointerUp() {
    showCursor();
    ActionUpEvent.raise();
}

// ---- SceneDrag: the skeleton ------------------------------------------------

void SceneDrag::recordHome() {
    Pos = object().position();
    sort = object().sprite().order;
}

void SceneDrag::onPointerDown() {
    held_ = true;
    beforeGrip();
    grip();
    lift();
    pressSteps();
    ActionDownEvent.raise();
}

void SceneDrag::onPointerDrag() {
    if (!held_) return;  // let go of while the finger stayed down
    follow();
    dragTest();
    ActionMoveEvent.raise();
}

void SceneDrag::onPointerUp() {
    if (!held_) return;
    // Cleared before the steps, so one press gets one release: after letGo, the later real
    // pointer-up and the drag frames until then do nothing.
    held_ = false;
    releaseSteps();
    ActionUpEvent.raise();
}

void SceneDrag::letGo(Obj obj) {
    for (th::Behaviour* b : obj.behaviours())
        if (auto* d = dynamic_cast<SceneDrag*>(b)) d->onPointerUp();
}

void SceneDrag::releaseSteps() {
    showCursor();
    afterCursor();
    if (restoresSort()) restoreSort();
    putAt(releasePoint());
    // A drop that missed: the piece goes back with a soft sound, where the
    // scene has one (a miss is no fault: not every scene gives it).
    if (th::Obj back = engine().tryFind("backhome")) back.playSound();
    releaseExtras();
}

// ---- proximity test and the standard placement --------------------------------

void SceneDrag::place_sprites(const std::string& first_object, const std::string& second_object) {
    Obj first = find(first_object), second = find(second_object);
    if (!first || !second) return;  // the scene's fault, logged by find
    Vec3 a = first.position(), b = second.position();
    // An open square around the target, reaching kReach to each side; a piece exactly on the edge
    // is outside, and z plays no part.
    bool inside = a.x > b.x - kReach && a.y > b.y - kReach && a.x < b.x + kReach && a.y < b.y + kReach;
    if (inside) placement(first, second);
}

// The order matters: step 7 undoes whatever colour afterPop gave the first object, step 8 ends the
// target's pulse, and the controller hears last, once the piece is fully dealt with.
void SceneDrag::placement(Obj first, Obj second) {
    takeOffPointer(first, placementRemovesCollider());  // 1
    setColor(first, th::kHidden);                       // 2
    setColor(second, placedTargetColor());              // 3
    lowerOrder();                                       // 4
    burst(second);                                      // 5
    playSound("pop");                                   // 6
    afterPop();
    setColor(first, th::kHidden);                       // 7
    th::stopTweens(second);                             // 8
    controllerStep(first);                              // 9
}

// ---- step functions -------------------------------------------------------------

void SceneDrag::lift() { object().sprite().order = kHeldOrder; }

void SceneDrag::restoreSort() { object().sprite().order = sort; }

void SceneDrag::putAt(Vec3 world) { object().setPosition(world); }

void SceneDrag::targetPulse() {
    Obj t = target();
    setColor(t, th::kFaint);
    th::tween(th::Tw::scaleTo(t).x(1.1f).y(1).time(0.9f).ease(th::Ease::InBounce).loop(th::Loop::PingPong));
}

void SceneDrag::hideTarget() { setColor(target(), th::kHidden); }

void SceneDrag::takeOffPointer(Obj first, bool alsoCollider) {
    // The first object's behaviour of this very class (it is this one when
    // the first object is our own).
    for (th::Behaviour* b : first.behaviours())
        if (&b->classInfo() == &classInfo()) {
            first.removeBehaviour(b);
            // One match is enough, and going on would walk a list the removal may have changed.
            break;
        }
    if (alsoCollider) first.removeCollider();
}

void SceneDrag::lowerOrder() {
    auto& s = object().sprite();
    s.order = s.order - 50;
}

void SceneDrag::burst(Obj second) {
    // Local positions are copied, so the bursts land on the target only where both share the same
    // parent space.
    Vec3 at = second.localPosition();
    for (const char* fx : {"f111", "f222", "f333"}) find(fx).setLocalPosition(at);
    for (const char* fx : {"f111", "f222", "f333"}) find(fx).playParticles();
}

void SceneDrag::playSound(const char* soundObject) const { find(soundObject).playSound(); }

void SceneDrag::setColor(Obj obj, th::Color c) {
    // An empty object is skipped, so a hint the scene lacks does not stop the step that colours
    // it.
    if (obj) obj.sprite().color = c;
}

}  // namespace game
