/*
 * Leads the wash through soap, sponge, shower and towel, one tool after another. Tween completions
 * carry start to task1, and addsoap through task2 and task3 to task4, where the sponge becomes
 * draggable. task5, task9 and task10 each end one tool's turn: they send it off screen and bring
 * on the next tool or, after the towel, the finale. Each of these three is guarded by a flag of
 * its own, cleared on the first run.
 */
#include "s4.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s4_drag.h"
#include "shared/build_index.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;

void s4::describe(th::ClassBuilder<s4>& c) {
    c.field("spangclear", &s4::spangclear)
        .field("showerclear", &s4::showerclear)
        .field("clothclear", &s4::clothclear)
        .method("task1", &s4::task1)
        .method("addsoap", &s4::addsoap)
        .method("task2", &s4::task2)
        .method("task3", &s4::task3)
        .method("task4", &s4::task4)
        .method("task5", &s4::task5)
        .method("task6", &s4::task6)
        .method("task9", &s4::task9)
        .method("task10", &s4::task10)
        .method("end", &s4::end)
        .method("gonext", &s4::gonext);
}

void s4::start() {
    for (const char* hidden : {"i", "i2", "i3", "i4", "i5", "drop"}) find(hidden).sprite().color = th::kHidden;
    // One second of delay and one of travel, so task1 runs about two seconds after the scene
    // starts.
    th::tween(moveTo(find("spang")).x(kSpongeX).y(kSpongeY).time(1).delay(1).ease(Ease::OutElastic)
                  .onComplete("task1", object()));
}

void s4::task1() {
    th::tween(moveTo(find("soap")).x(0.0013f).y(-2.22f).time(1).delay(1).ease(Ease::OutElastic)
                  .onComplete("", object()));
    find("i").sprite().color = th::kShown;
}

void s4::addsoap() {
    // Plays until task2 stops it, about two seconds later, when the cap has finished its move.
    find("squez").playSound();
    th::tween(moveTo(find("cap")).x(-2.72f).y(-11.41f).time(1).delay(1).ease(Ease::OutElastic)
                  .onComplete("task2", object()));
}

void s4::task2() {
    find("squez").stopSound();
    find("i").sprite().color = th::kHidden;
    // 306 degrees is the same final tilt as -54 (306 - 360). The drop appears only when the bottle
    // has reached it.
    th::tween(rotateTo(find("soap")).z(306).time(0.5f).onComplete("task3", object()));
}

void s4::task3() {
    find("drop").sprite().color = th::kShown;
    // The same point the sponge was sent to in start(), so the drop lands on it.
    th::tween(moveTo(find("drop")).x(kSpongeX).y(kSpongeY).time(1).delay(0).ease(Ease::OutElastic)
                  .onComplete("task4", object()));
}

// The bottle, sponge, shower and towel leave to points past the widest
// (21:9) view and the sponge past the narrowest (4:3) one.
void s4::task4() {
    find("drop").setParent(find("spang"));  // rides on the sponge from now on
    th::tween(moveTo(find("soap")).x(-8.4f).y(-2.22f).time(1).delay(1).ease(Ease::OutElastic)
                  .onComplete("", object()));
    find("i2").sprite().color = th::kShown;
    // The drag is added only here because the drop flies to a fixed point: a sponge moved earlier
    // would not be there to meet it.
    find("spang").add<s4_drag>();
}

void s4::task5() {
    if (!spangclear) return;
    // Cleared before anything else happens, so a repeated call returns at the test above and
    // starts no second exit. task9 and task10 keep the same order: test, clear, letGo, then the
    // exit tween.
    spangclear = false;
    SceneDrag::letGo(find("spang"));
    th::tween(moveTo(find("spang")).x(8.3f).y(-2.1f).time(1).delay(0).ease(Ease::OutElastic)
                  .onComplete("task6", object()));
}

void s4::task6() {
    find("i4").sprite().color = th::kShown;
    th::tween(moveTo(find("shower")).x(kShowerX).y(kShowerY).time(1).delay(0).ease(Ease::OutElastic)
                  .onComplete("", object()));
    find("shower").add<s4_drag>();
}

void s4::task9() {
    if (!showerclear) return;
    showerclear = false;
    SceneDrag::letGo(find("shower"));
    th::tween(moveTo(find("shower")).x(-8.6f).y(-0.89f).time(1).delay(0).ease(Ease::OutElastic)
                  .onComplete("", object()));
    for (const char* spot : {"o1", "o2", "o3", "o4", "o5"}) find(spot).sprite().color = th::kShown;
    // The delay of 1 matches the shower's one-second exit, so the towel sets off as the shower
    // arrives off screen.
    th::tween(moveTo(find("cloth")).x(3.64f).y(-1.81f).time(1).delay(1).ease(Ease::OutElastic)
                  .onComplete("", object()));
    find("cloth").add<s4_drag>();
}

void s4::task19(th::Obj c) {
    find("pop").playSound();
    // A local position is copied as it stands, so the burst appears on c only if c and the three
    // effects have parents with the same frame.
    th::Vec3 at = c.localPosition();
    for (const char* fx : {"f111", "f222", "f333"}) find(fx).setLocalPosition(at);
    for (const char* fx : {"f111", "f222", "f333"}) find(fx).playParticles();
}

void s4::task10() {
    if (!clothclear) return;
    clothclear = false;
    SceneDrag::letGo(find("cloth"));
    th::tween(moveTo(find("cloth")).x(-8.6f).y(-0.89f).time(1).delay(0).ease(Ease::OutElastic)
                  .onComplete("", object()));
    // Called directly and not from the tween's completion, so the celebration starts while the
    // towel is still sliding out.
    end();
    bringInNext(*this, 1);
}

void s4::end() { celebrate(*this); }

void s4::gonext() { engine().loadScene(scene::kRebuild); }

}  // namespace game
