#include "s6.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s6_drag.h"
#include "shared/services/ts_ads_manager.h"
#include "shared/build_index.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;
using th::Obj;

namespace {
void show(Obj o) { o.sprite().color = th::kShown; }
void hide(Obj o) { o.sprite().color = th::kHidden; }
}  // namespace

void s6::describe(th::ClassBuilder<s6>& c) {
    c.field("f", &s6::f)
        .method("inn", &s6::inn)
        .method("step1", &s6::step1)
        .method("step2", &s6::step2)
        .method("fishin", &s6::fishin)
        .method("go", &s6::go)
        .method("outer", &s6::outer)
        .method("outer1", &s6::outer1)
        .method("outer2", &s6::outer2)
        .method("go1", &s6::go1)
        .method("yess", &s6::yess)
        .method("end", &s6::end)
        .method("rateus", &s6::rateus)
        .method("l1", &s6::l1)
        .method("l0", &s6::l0);
}

void s6::start() {
    // The clock's hand turns for as long as the scene lasts.
    th::tween(rotateTo(find("tick")).z(-1440).time(100).loop(Loop::Restart));
    hide(find("i"));
    hide(find("i2"));
    hide(find("i3"));
    // The table brings the bowl in; then the bowl can be dragged.
    th::tween(moveTo(find("table")).x(kWaitingPoint.x).y(kWaitingPoint.y).time(1.5f).delay(0).onComplete("inn", object()));
}

void s6::inn() {
    show(find("i"));
    find("bowl").add<s6_drag>();
}

void s6::step1() {
    if (f != 0) return;
    f = 1;
    hide(find("i2"));
    // The gesture that brought the bowl here ends without its release: the
    // bowl stays and tips where the child left it.
    Obj bowl = find("bowl");
    bowl.remove<s6_drag>();
    th::tween(rotateTo(bowl).z(99).time(1).onComplete("step2", object()));  // the bowl tips over the tank
}

void s6::step2() {
    Obj self = object();
    for (const char* fish : {"f1", "f2", "f3", "f4"}) find(fish).setParent(self);
    Obj pop = find("pop");
    Obj f1 = find("f1"), f2 = find("f2"), f3 = find("f3"), f4 = find("f4");
    // Each fish drops out of the bowl into the tank and turns upright, with a pop.
    pop.playSound();
    th::tween(moveTo(f1).x(1.07f).y(-0.43f).time(1).delay(0).onComplete("", self));
    pop.playSound();
    th::tween(rotateTo(f1).z(0).time(1).onComplete("", self));
    pop.playSound();
    th::tween(moveTo(f2).x(0.41f).y(-1.11f).time(1).delay(0).onComplete("", self));
    pop.playSound();
    th::tween(rotateTo(f2).z(0).time(1).onComplete("", self));
    pop.playSound();
    th::tween(moveTo(f3).x(-0.9f).y(-0.818f).time(1).delay(0).onComplete("", self));
    pop.playSound();
    th::tween(rotateTo(f3).z(0).time(1).onComplete("", self));
    pop.playSound();
    th::tween(moveTo(f4).x(1.66f).y(-0.99f).time(1).delay(0).onComplete("", self));
    th::tween(rotateTo(f4).z(0).time(1).onComplete("fishin", self));
}

void s6::fishin() {
    Obj self = object();
    auto swim = [&](const char* fish, float x, float y) {
        th::tween(moveTo(find(fish)).x(x).y(y).time(8).delay(0).loop(Loop::Restart).onComplete("", self));
    };
    // The fish swim in the tank, each to its mark and from the start again.
    swim("f1", -2.15f, -0.89f);
    swim("f2", -1.4f, -1.22f);
    swim("f4", -1.53f, -0.84f);
    swim("f3", -1.97f, -0.56f);
    // The table leaves, far enough that the bowl it carries leaves the widest
    // (21:9) view; the food bag, its cutting line and the knife come in.
    th::tween(moveTo(find("table")).x(12.6f).y(-0.63f).time(1).delay(0).onComplete("", self));
    th::tween(moveTo(find("bag")).x(3.2204f).y(1.549f).time(1).delay(0).onComplete("", self));
    th::tween(moveTo(find("cut")).x(2.79f).y(1.549f).time(1).delay(0).onComplete("", self));
    th::tween(moveTo(find("knif")).x(2.73f).y(0.482f).time(1).delay(0).onComplete("", self));
    show(find("i3"));
}

void s6::go() {
    hide(find("i3"));
    Obj knif = find("knif");
    knif.playAnimation("cutter");
    find("open").playSound();
    th::tween(moveTo(knif).x(2.76f).y(2.39f).time(1).delay(0).onComplete("outer", object()));  // cuts across the bag
}

void s6::outer() {
    find("knif").stopAnimation();
    find("open").stopSound();
    // The cut-off corner falls away, below the tallest (4:3) view.
    th::tween(moveTo(find("cut")).x(3.02f).y(-4.95f).time(1).delay(0).onComplete("outer1", object()));
}

void s6::outer1() {
    // The knife goes up and out of sight.
    th::tween(moveTo(find("knif")).x(3.02f).y(9.75f).time(1).delay(0).onComplete("outer2", object()));
}

void s6::outer2() {
    Obj bag = find("bag");
    // The open bag comes over the tank and, a second later, tips to pour.
    th::tween(moveTo(bag).x(0.51f).y(1.58f).time(1).delay(0).onComplete("", object()));
    th::tween(rotateTo(bag).z(211).time(1).delay(1).onComplete("go1", object()));
}

void s6::go1() {
    find("food").playParticles();
    // The food falls; after a while the empty bag leaves to the left.
    th::tween(moveTo(find("bag")).x(-10.51f).y(1.58f).time(1).delay(4.5f).onComplete("yess", object()));
}

void s6::yess() {
    TsAdsManager::ShowInterstitial();
    TsAdsManager::InitializeInterstitial();
    Obj self = object();
    // Each closing button springs in to its place and pulses.
    auto comeIn = [&](const char* name, float x, float y) {
        Obj button = find(name);
        th::tween(moveTo(button).x(x).y(y).time(1).delay(0).ease(Ease::OutElastic).onComplete("", self));
        askToBePressed(button);
    };
    comeIn("rate", 1.08f, -0.52f);
    comeIn("replay", -1.5f, -0.35f);
    comeIn("home", -0.14f, -0.45f);
    end();
}

void s6::end() { celebrate(*this); }

void s6::rateus() {
    find("click").playSound();
    TsAdsManager::RateUs();
}

void s6::l1() {
    find("click").playSound();
    engine().loadScene(scene::kTenPieces);
}

void s6::l0() {
    find("click").playSound();
    engine().loadScene(scene::kMenu);
}

}  // namespace game
