/*
 * Runs two tasks that meet in update(). lighton sets f2 at once, while the wire goes the long way:
 * wirein slides the panel in, done makes "p1" draggable, its placement calls move2, and done2 sets
 * f3. Only the two flags link the tasks, so neither waits for the other.
 */
#include "s2.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s2_drag.h"
#include "shared/build_index.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;

void s2::describe(th::ClassBuilder<s2>& c) {
    c.field("l1", &s2::l1)
        .field("l2", &s2::l2)
        .field("dialog", &s2::dialog)
        .field("s11", &s2::s11)
        .field("s22", &s2::s22)
        .field("s33", &s2::s33)
        .field("s44", &s2::s44)
        .field("f2", &s2::f2)
        .field("f3", &s2::f3)
        .field("clear", &s2::clear)
        .method("lighton", &s2::lighton)
        .method("wirein", &s2::wirein)
        .method("done", &s2::done)
        .method("move2", &s2::move2)
        .method("done2", &s2::done2)
        .method("end", &s2::end)
        .method("gonext", &s2::gonext);
}

void s2::start() {
    f2 = 0;
    f3 = 0;
    clear = true;
    // From 0, four full turns (4 x 360 = 1440) in 100 seconds, 25 seconds a turn; whole turns keep
    // the restart from showing a jump.
    th::tween(rotateTo(find("tick")).z(-1440).time(100).loop(Loop::Restart));
    l1.sprite().color = th::kHidden;
    l2.sprite().color = th::kHidden;
}

void s2::lighton() {
    f2 = 1;
    find("click").playSound();
    find("i").sprite().color = th::kHidden;
    l1.sprite().color = th::kShown;
    l2.sprite().color = th::kShown;
    find("ii").sprite().color = th::kShown;
}

void s2::wirein() {
    find("click").playSound();
    find("sparkk").playSound();
    find("ii").sprite().color = th::kHidden;
    th::tween(moveTo(dialog).x(0.23f).y(0.43f).time(1.5f).onComplete("done", object()));
}

void s2::done() {
    th::Obj p1 = find("p1");
    // Added when the panel has arrived, not when it starts to slide in.
    p1.add<s2_drag>();
    th::tween(scaleTo(p1).x(1.4f).y(1.2f).time(0.9f).ease(Ease::InBounce).loop(Loop::PingPong));
}

void s2::move2() {
    for (th::Obj gone : {s11, s22, s33, s44}) gone.destroy();
    find("sparkk").stopSound();
    find("www").sprite().color = th::kShown;
    // Parked past the widest (21:9) view.
    th::tween(moveTo(dialog).x(-9.4f).y(0.1f).time(1.5f).delay(0.7f).onComplete("done2", object()));
}

// Comes about 2.2 seconds after move2 (0.7 of delay plus 1.5 of slide), so the finale waits for
// the panel to leave.
void s2::done2() { f3 = 1; }

void s2::update() {
    // f2 and f3 stay 1, so clear is what keeps the finale from starting again every frame.
    if (f2 == 1 && f3 == 1 && clear) {
        end();
        bringInNext(*this);
        clear = false;
    }
}

void s2::end() { celebrate(*this); }

void s2::gonext() { engine().loadScene(scene::kFishTank); }

}  // namespace game
