/*
 * Runs the scene as a chain of moves whose completions call the next step by name, using the names
 * registered in describe. start brings in the first piece itself; later ones come through move,
 * which keeps the piece in o so that innn can find it on arrival. The counter i holds the number
 * of the next piece to bring.
 */
#include "s5.h"

#include <string>

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s5_drag.h"
#include "shared/build_index.h"
#include "shared/layout.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;

void s5::describe(th::ClassBuilder<s5>& c) {
    c.field("objects", &s5::objects)
        .field("tick", &s5::tick)
        .field("o", &s5::o)
        .field("i", &s5::i)
        .method("inn", &s5::inn)
        .method("move", &s5::move)
        .method("innn", &s5::innn)
        .method("step1", &s5::step1)
        .method("step2", &s5::step2)
        .method("end", &s5::end)
        .method("gonext", &s5::gonext)
        .method("go1", &s5::go1);
}

void s5::start() {
    find("ii2").sprite().color = th::kHidden;
    objects = engine().findWithTag("char");
    for (th::Obj c : objects) c.sprite().color = th::kHidden;
    // -1440 degrees is four full turns, so a hand that starts at 0 ends where it began and the
    // restart does not show.
    th::tween(rotateTo(tick).z(-1440).time(100).loop(Loop::Restart));
    find("i").sprite().color = th::kHidden;
    th::tween(moveTo(find("i1")).x(kWaitingPoint.x).y(kWaitingPoint.y).time(1.5f).onComplete("inn", object()));
}

void s5::inn() {
    find("i").sprite().color = th::kShown;
    find("i1").add<s5_drag>();
}

// i starts at 2, as start has already sent i1. The sixth call brings i7 and leaves i at 8, so the
// seventh finds 8 > 7 and brings the pipe.
void s5::move() {
    if (i > kPieces) {
        // All seven are in: the pipe comes, and the hint points at its tap.
        th::tween(moveTo(find("pp")).x(-6.2f).y(2.5f).time(1).onComplete("", object()));
        find("ii2").sprite().color = th::kShown;
        return;
    }
    o = find("i" + std::to_string(i));
    th::tween(moveTo(o).x(kWaitingPoint.x).y(kWaitingPoint.y).time(1).onComplete("innn", object()));
    i = i + 1;
}

void s5::innn() {
    // Added only on arrival, so a drag cannot pull against the incoming tween.
    o.add<s5_drag>();
    find("i").sprite().color = th::kShown;
}

void s5::step1() {
    find("ii2").sprite().color = th::kHidden;
    find("wp").playParticles();
    find("sh").playSound();
    th::tween(scaleTo(find("water")).y(1).time(3).onComplete("step2", object()));
}

void s5::step2() {
    find("sh").stopSound();
    find("wateer").sprite().color = th::kShown;
    end();
    bringInNext(*this, 0.5f);
}

void s5::end() { celebrate(*this); }

void s5::gonext() { engine().loadScene(scene::kFeeding); }

void s5::go1() { th::tween(moveTo(find("next")).x(9.4f).y(-2.47f).time(1).onComplete("", object())); }

}  // namespace game
